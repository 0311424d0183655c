/* stb_vorbis's implementation, on its own: its short macro names clash with the
   Windows headers that miniaudio pulls in. */
#include "stb_vorbis.h"
