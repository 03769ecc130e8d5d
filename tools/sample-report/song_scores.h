// The three scores of the sample report, each a whole module: instruments, patterns and order.
#pragma once

#include "tools/xm/xm_writer.h"

// "eternal hate": song 1.
XmModule score_eternal_hate();
// "kav_dot": song 2.
XmModule score_kav_dot();
// "sekrit": the hidden song.
XmModule score_sekrit();
