// The sample report's photographs, page pictures and songs, made here from nothing but code
// and fixed seeds. sample-report writes them into the sample's report folder beside its text
// (tools/sample-report/sample/), and tarnholm-make builds the archive from that folder.
#pragma once

#include "resources/report_contents.h"
#include "tools/draw/picture.h"
#include "tools/xm/xm_writer.h"

#include <string>
#include <vector>

// The scenes the photographs and the report's illustrations are drawn from.
enum class Scene {
    HallAtDusk,
    Starfield,
    BigScreen,
    LightTrails,
    Mountains,
    Plasma,
    Desks,
    Lasers,
    LakeNight,
    Fractal,
    Tunnel,
    Bokeh,
    Sunrise,
    RoadHome,
    Crowd,
};

// A picture of the scene at any size; seed and variant change the details and colours.
Picture scene_picture(Scene scene, int width, int height, uint32_t seed, int variant);

struct PhotoPlan {
    Scene scene;
    int width, height;
    int variant;
    bool grey;
};
// What photograph n (1-38) shows and its size.
PhotoPlan sample_photo_plan(int n);
// The JPEG bytes of photograph n (1-38).
std::vector<uint8_t> sample_photo(int n);

// The picture beside the text of report page n (1-11), as the page shows it.
Picture sample_page_picture(int n);

// The three songs as modules (index 0-2: song 1, song 2, the hidden song).
XmModule sample_song(int index);

// Writes the generated part of the sample's report folder under folder: photos/1.jpg to
// photos/38.jpg, pictures/page01.png to pictures/page11.png and songs/1 to 3. False with a
// reason in *error when a file cannot be written.
bool sample_write_folder(const std::string& folder, std::string* error);
