// The three songs of the sample report, written as extended modules: the instruments come
// from the synthesiser (song_synth), the patterns from the composer (song_composer), and each
// score is in its own file.
#include "tools/sample-report/sample.h"
#include "tools/sample-report/song_scores.h"

XmModule sample_song(int index) {
    switch (index) {
    case 0:
        return score_eternal_hate();
    case 1:
        return score_kav_dot();
    default:
        return score_sekrit();
    }
}
