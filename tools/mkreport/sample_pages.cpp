// The eleven pages of the party report: the text, its illustrations and the results table,
// typeset onto the background's band.
#include "tools/mkreport/sample.h"
#include "tools/mkreport/sample_style.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// The words and picture of one page. An empty paragraphs list makes sample_report_page draw the
// results table instead of text, and then scene, variant, caption and quote are not read.
struct PageText {
    const char* kicker;
    const char* heading;
    // One string per paragraph, without line breaks: draw_body wraps them to the column, so a
    // longer text shows up as a page that does not fit.
    std::vector<const char*> paragraphs;
    Scene scene;
    int variant;
    const char* caption;
    const char* quote;
};

// One line of the results table: title is drawn bold next to the place number, group at the far
// side of the column.
struct Placing {
    const char* title;
    const char* group;
};

// The places run from first to third. The printed number comes from the position in the array, so
// reordering them changes the result.
struct Competition {
    const char* name;
    Placing places[3];
};

// The pages in reading order: page n is element n - 1. The list is built at the first call and
// lives as long as the program, so the references handed out stay valid. It needs at least
// REPORT_PAGE_COUNT elements, because the caller limits its index by that constant and not by the
// list's size.
const std::vector<PageText>& page_texts() {
    static const std::vector<PageText> pages = {
        {"FRIDAY, 18 JULY  \u00b7  ARRIVAL",
         "The train to Tarnholm",
         {"The last train of the afternoon stopped at Tarnholm at ten past four, and for once "
          "half of its passengers carried computers. Monitors wrapped in sleeping bags, towers "
          "in shopping trolleys, an amplifier riding a skateboard: the platform looked as if a "
          "removal firm had lost a bet.",
          "Tarnholm is a town of two thousand people, one lake and a sports hall that the "
          "football club lends out every July. From the station it is a fifteen-minute walk "
          "along the shore road, and by five o'clock a long line of sceners was walking it, "
          "asking the baker whether this was really the way.",
          "At the door, Harriet and Jonte handed out wristbands, a timetable and a map that "
          "showed the sauna more clearly than the emergency exits."},
         Scene::RoadHome,
         0,
         "The shore road into town, Friday afternoon.",
         "\u201cIs this really the way to the party?\u201d"},
        {"FRIDAY  \u00b7  THE HALL",
         "Setting up in the hall",
         {"Inside, the hall had become something its caretaker barely recognised. Eighteen rows "
          "of tables ran from the entrance to the stage, each with its own power strip. Above "
          "the stage hung a screen six metres wide, flanked by two towers of speakers borrowed "
          "from a dance club in the city.",
          "By seven in the evening some three hundred and forty visitors had found their "
          "places. Cables crossed the floor in every direction, the network came up at the "
          "second try, and an old favourite demo ran on the big screen while people unpacked.",
          "The air smelled of coffee, warm electronics and the pine forest outside, which came "
          "in through the open back doors all weekend."},
         Scene::Desks,
         0,
         "Row after row of glowing screens, Friday evening.",
         "Three hundred and forty people, one power plan and a lot of faith."},
        {"FRIDAY NIGHT  \u00b7  OPENING",
         "The opening ceremony",
         {"At nine the lights went down and Sasha, the main organiser, climbed the stage with a "
          "microphone that worked only when held at exactly the right angle. She welcomed "
          "everyone in three languages and promised that the deadlines were final this time. "
          "The hall laughed kindly.",
          "Then came the opening show, made for the occasion by the organisers: a flight over a "
          "wireframe Tarnholm, the lake in blue plasma, the sports hall spinning slowly in a "
          "starfield. The hall cheered every effect as if it had never seen one before.",
          "The first deadline loomed straight after: the music entries were due at midnight, "
          "and a queue of disks and hopeful faces formed at the organisers' desk."},
         Scene::BigScreen,
         0,
         "The opening show on the big screen.",
         "\u201cThe deadlines are final this time.\u201d"},
        {"SATURDAY  \u00b7  COMPETITIONS",
         "Music and graphics",
         {"Saturday began late, as Saturdays at parties do. By noon the smell of coffee had been "
          "joined by pancakes from the kitchen, and the first competitions were shown in the "
          "afternoon.",
          "The music competition had twenty-three entries, from four-channel chip tunes to "
          "thirty-two-channel epics. Between songs the hall was quiet enough to hear the fans "
          "of three hundred computers. The favourite from the first notes was a dark, driving "
          "piece by brimel and velwarden, \u201ceternal hate\u201d, whose bass line was hummed "
          "in the sauna all night.",
          "Fourteen pictures followed, from pixelled landscapes to a portrait of the "
          "caretaker's dog, by general agreement the best likeness of the weekend."},
         Scene::Crowd,
         1,
         "Listening to the music entries, Saturday afternoon.",
         "You could hear three hundred fans humming between the songs."},
        {"SATURDAY EVENING  \u00b7  INTROS",
         "The small intros",
         {"In the evening the small intros took the stage. Nine 4k intros showed what a program "
          "smaller than this page's picture can do: fractals that zoomed forever, a tunnel of "
          "checkered light, and a synthesiser of a few hundred bytes playing a whole song.",
          "The 64k competition was shorter and louder: seven intros, each with music and scenes "
          "enough for a full demo. The winner flew through a crystal forest while its music "
          "grew from a single bell to a full orchestra, and the hall stood up.",
          "Afterwards three coders explained their compression tricks to a local journalist, "
          "who wrote down every word and understood, she said later, almost none of them."},
         Scene::Fractal,
         2,
         "A 4k intro: a Julia set in fewer bytes than this caption.",
         "Smaller than this page's picture, and it plays music."},
        {"SATURDAY NIGHT  \u00b7  DEMOS",
         "The demo competition",
         {"The demo competition started at eleven, an hour late, as everyone had planned. "
          "Twelve demos were shown on the big screen, each introduced by its group from the "
          "stage, some with speeches, some with a wave and a nervous grin.",
          "One demo was set entirely under water, one told the story of a lighthouse keeper in "
          "fifty scenes, and one crashed after ten seconds and, shown again after a quick fix, "
          "still came fourth. Rented lasers swept the hall in every pause.",
          "At half past one the hall voted on paper slips, counted by hand in the kitchen by "
          "two volunteers and a very large pot of coffee."},
         Scene::Lasers,
         0,
         "Lasers over the crowd between two demos.",
         "It crashed after ten seconds and still came fourth."},
        {"SUNDAY MORNING  \u00b7  RESULTS", "The results", {}, Scene::Plasma, 0, "", ""},
        {"SATURDAY  \u00b7  SEMINARS",
         "Talks in the small gym",
         {"Away from the noise of the hall, the small gym next door held the seminars, on "
          "benches borrowed from the school. About sixty people came to each talk, more than "
          "there were seats for.",
          "Mirage opened with \u201cCounting bytes\u201d, an hour on squeezing a 4k intro, and "
          "shrank a program by two hundred bytes while the audience watched. In the afternoon "
          "velwarden talked about trackers: how four notes of bass can carry a song, and why "
          "every sample must be tuned first.",
          "The most popular talk came last: Mr. Lindqvist, the caretaker, explained how the "
          "hall's wiring survived the weekend, in three colours of chalk."},
         Scene::Tunnel,
         0,
         "A slide from \u201cCounting bytes\u201d.",
         "Four notes of bass can carry a whole song."},
        {"ALL WEEKEND  \u00b7  THE PEOPLE",
         "The people of Tarnholm",
         {"A party is its people, and Tarnholm had the best kind: sceners who had been to every "
          "party since the eighties and teenagers at their first, a family of four with three "
          "entries between them, and a group from the far north who arrived on Saturday after "
          "twenty hours on the road.",
          "Volunteers in yellow shirts ran the door, the kitchen and the screen in shifts and "
          "seemed never to sleep. Townspeople came in their Sunday clothes to look at the "
          "screens, and one grandmother stayed for the whole demo competition.",
          "Friendships began over borrowed cables, and one engagement was announced from the "
          "stage, to the loudest cheer of the weekend."},
         Scene::Bokeh,
         0,
         "Saturday evening in the hall.",
         "One grandmother stayed for the whole demo competition."},
        {"SATURDAY NIGHT  \u00b7  THE LAKE",
         "Midsummer light",
         {"In July the night in Tarnholm is barely a night at all. At two in the morning the sky "
          "over the lake was still pale blue and pink, and a fire burned on the shore by the "
          "sauna.",
          "All night people came out of the heat, ran down the jetty and jumped into the lake, "
          "which was, as everyone said afterwards, much colder than it looked. Someone had a "
          "guitar, someone else a laptop playing modules through a tiny speaker, and the two "
          "took turns until sunrise.",
          "Inside, the hall never quite slept: a few screens always glowed and the big screen "
          "showed old demos for whoever was awake."},
         Scene::LakeNight,
         0,
         "The sauna fire at two in the morning.",
         "Much colder than it looked."},
        {"SUNDAY  \u00b7  THE WAY HOME",
         "The way home",
         {"On Sunday the prizes were handed out at noon and the hall was empty by three. The "
          "caretaker received a signed print of the winning picture of his dog and hung it in "
          "his office that afternoon.",
          "Then the long line walked back along the shore road, slower than it had come, with "
          "the same monitors and towers, more tired and a great deal happier. On the train "
          "people watched the demos again and slept on each other's shoulders.",
          "The organisers promise to do it again next summer, in the same hall, with more power "
          "strips and a microphone that works. We will be there. See you at the lake."},
         Scene::Sunrise,
         0,
         "Sunday morning, the last look at the lake.",
         "See you at the lake next summer."},
    };
    return pages;
}

// Order decides the position: the first three competitions fill the left column and the others the
// right one. With five of them the third slot on the right stays free, and draw_results puts its
// note there.
const Competition RESULTS[] = {
    {"DEMO",
     {{"Lighthouse", "Northern Dynamics"},
      {"Under the Ice", "Kappa Crew"},
      {"Remnants", "Velwarden"}}},
    {"64K INTRO",
     {{"Crystal Forest", "Brimel"}, {"Halcyon", "Polaris"}, {"Sauna Protocol", "Tarnholm Locals"}}},
    {"4K INTRO", {{"Juliet", "Mirage"}, {"Checkpoint", "Kappa Crew"}, {"Bell", "Fjell"}}},
    {"MUSIC",
     {{"Midsommar", "lunette"}, {"eternal hate", "brimel ^ velwarden"}, {"kav_dot", "kav"}}},
    {"GRAPHICS",
     {{"The Caretaker's Dog", "pix"}, {"Harbour at Dawn", "Iso"}, {"Reactor", "Noctua"}}},
};

// The text column runs from 48 to 504, which leaves 36 pixels before the illustration at 540.
constexpr float COLUMN_LEFT = 48;
constexpr float COLUMN_WIDTH = 456;
// Distance between baselines, for the body text and for the note under the results.
constexpr float LEADING = 20;
constexpr float PARAGRAPH_GAP = 7;
constexpr float TEXT_BOTTOM = 390; // the last baseline above the page's foot line
// The picture spans 540 to 752 across and 44 to 184 down; on a page 800 wide that leaves 48 at the
// right, the same margin as COLUMN_LEFT.
constexpr int ART_X = 540, ART_Y = 44, ART_WIDTH = 212, ART_HEIGHT = 140;

// The results table in two columns, each competition with its three places.
void draw_results(Picture& page, float top) {
    // Competitions 0 to 2 go down the left column and the rest start again at the top of the right
    // one. For i = 4 this gives x = 420 and y = top + 86.
    for (size_t i = 0; i < std::size(RESULTS); ++i) {
        const float x = i < 3 ? COLUMN_LEFT : 420;
        // A block takes 21 pixels for its name and 3 x 19 for its places, 78 together, so a step
        // of 86 leaves 8 between blocks. A fourth place would need a larger step.
        float y = top + (i < 3 ? i : i - 3) * 86.0f;
        type_draw(page, style::KICKER, x, y, RESULTS[i].name, style::AMBER);
        y += 21;
        for (int place = 0; place < 3; ++place, y += 19) {
            // One digit and the terminator are needed; places run from 1 to 3.
            char number[4];
            std::snprintf(number, sizeof number, "%d", place + 1);
            type_draw(page, style::BODY_BOLD, x, y, number, style::CYAN);
            type_draw(page, style::BODY_BOLD, x + 20, y, RESULTS[i].places[place].title,
                      style::INK);
            // The group is placed from x + 330, which is 378 in the left column and 750 in the
            // right, so the left table stays clear of the right one at 420.
            type_draw_right(page, style::BODY, x + 330, y, RESULTS[i].places[place].group,
                            style::MUTED);
        }
    }
    // Wrapped to 330, the width of a table column, so the note lines up with the table above it.
    const std::vector<std::string> note = type_wrap(
        style::BODY,
        "Voted by 296 visitors on paper slips. Prizes were handed out on Sunday at noon.", 330);
    // This is the slot a sixth competition would take: for i = 5 the loop above gives top + (5 -
    // 3) x 86, the same height. Adding one means moving the note.
    float y = top + 2 * 86.0f;
    for (const std::string& line : note) {
        type_draw(page, style::BODY, 420, y, line, style::MUTED);
        y += LEADING;
    }
}

// Body text wrapped into the left column; throws when it does not fit above the foot.
void draw_body(Picture& page, float baseline, const std::vector<const char*>& paragraphs,
               const char* heading) {
    // baseline is carried from one paragraph to the next, so the position of each depends on the
    // wrapped length of those before it.
    for (const char* paragraph : paragraphs) {
        const std::vector<std::string> lines = type_wrap(style::BODY, paragraph, COLUMN_WIDTH);
        // The first line sits on baseline itself, so n lines end at baseline + 20 x (n - 1). From
        // 310, five lines end at 390 and are accepted; six would end at 410 and throw. The check
        // comes before the paragraph is drawn, and the heading in the message tells which text to
        // shorten.
        if (baseline + LEADING * (lines.size() - 1) > TEXT_BOTTOM)
            throw std::runtime_error(std::string("the text of the page \"") + heading +
                                     "\" does not fit");
        // The drawing call returns the height to go on from, and the gap is added to that. The gap
        // after the last paragraph is not counted against TEXT_BOTTOM, since the check looks at
        // lines alone.
        baseline = type_draw_justified(page, style::BODY, COLUMN_LEFT, baseline, COLUMN_WIDTH,
                                       LEADING, lines, style::INK) +
                   PARAGRAPH_GAP;
    }
}

// The illustration with its caption and, under them, the page's quote.
void draw_aside(Picture& page, const PageText& text, uint32_t seed) {
    // The scene is drawn at 424 x 280 and brought down to 212 x 140, so four drawn pixels stand
    // behind each one on the page and thin details suffer less from the small size. The seed fixes
    // those details, which keeps a page the same from run to run.
    const Picture art =
        pic_resize(scene_picture(text.scene, ART_WIDTH * 2, ART_HEIGHT * 2, seed, text.variant),
                   ART_WIDTH, ART_HEIGHT);
    style_framed(page, art, ART_X, ART_Y, text.caption);
    // 44 + 140 + 78 puts the first line of the quote at 262, leaving 78 pixels under the picture
    // for the frame and the caption.
    float y = ART_Y + ART_HEIGHT + 78.0f;
    // Lines are 22 apart, so a quote of three lines ends at 306. No lower limit is checked here,
    // unlike in draw_body, so quotes have to be kept short by hand.
    for (const std::string& line : type_wrap(style::QUOTE, text.quote, ART_WIDTH)) {
        type_draw(page, style::QUOTE, ART_X - 4.0f, y, line, style::AMBER);
        y += 22;
    }
}

} // namespace

Picture sample_report_page(int n) {
    const std::vector<PageText>& pages = page_texts();
    // The number is limited before 1 is taken off, so the index starts at 0: 0 reads the first
    // page's text and a number past the end reads the last page's.
    const PageText& text = pages[static_cast<size_t>(std::clamp(n, 1, REPORT_PAGE_COUNT) - 1)];
    Picture page = style_band();
    // The limit is 540 - 64 = 476 pixels. Counted from the text column's left edge at 48, such a
    // heading ends at 524, 16 short of the picture. It is measured before anything is drawn on the
    // band, and the results page has to meet it too.
    if (type_width(style::HEADING, text.heading) > ART_X - 64)
        throw std::runtime_error(std::string("the heading \"") + text.heading + "\" is too wide");
    // The head returns where the content starts. The table takes this height as its top and the
    // text as its first baseline, so a change to the head moves both.
    const float body = style_page_head(page, text.kicker, text.heading);
    if (text.paragraphs.empty()) {
        draw_results(page, body);
    } else {
        draw_body(page, body, text.paragraphs, text.heading);
        // A seed for each page number, so two pages with the same scene still differ in detail:
        // page 2 gets 0x3a11 + 202 = 15067. Changing the constants redraws the illustrations.
        draw_aside(page, text, 0x3a11u + static_cast<uint32_t>(n) * 101u);
    }
    char number[16];
    // Numbers of two digits, as in "11 / 11", take 8 of the 16 bytes with the terminator.
    std::snprintf(number, sizeof number, "%d / %d", n, REPORT_PAGE_COUNT);
    style_page_foot(page, "Tarnholm 2001 Zaridudoduv  \u00b7  the party report", number);
    return page;
}
