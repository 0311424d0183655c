// Section QSND: every register and the echo line, in a fixed little-endian layout.
#include "sound/qsound/qsound.h"

namespace quillmar {

void QSound::Serialize(StateStream& s) {
    s.Tag(kStateTag);  // a wrong tag clears ok; the fields still transfer
    for (QSoundVoice& v : voices) {
        s.Value(v.bank);
        s.Value(v.address);
        s.Value(v.phase);
        s.Value(v.rate);
        s.Value(v.loop);
        s.Value(v.end);
        s.Value(v.volume);
        s.Value(v.echo);
    }
    for (uint16_t& p : pan) s.Value(p);
    s.Value(echoLength);
    s.Value(echoFeedback);
    s.Value(echoDelay);
    s.Value(echoLast);
    for (int16_t& e : echoBuffer) s.Value(e);

    // A position outside the delay line would index past it on the next frame:
    // such a stream is damaged, and the position in use is kept.
    int16_t position = echoPosition;
    s.Value(position);
    if (!s.writing) {
        if (position >= 0 && position < QSoundEchoSize)
            echoPosition = position;
        else
            s.ok = 0;
    }

    s.Value(latch);
    s.Value(programSelect);
    // A reset leaves at most 4 silent frames, the check counter runs 0..5 and
    // the status is 0 or 0x80: anything else is a damaged stream.
    uint8_t statusRead = status;
    uint32_t silentRead = silentSamples;
    uint32_t checkRead = checkCounter;
    s.Value(statusRead);
    s.Value(silentRead);
    s.Value(checkRead);
    if (!s.writing) {
        if ((statusRead == 0 || statusRead == 0x80) && silentRead <= kSilentFramesAfterReset &&
            checkRead <= kFramesBetweenChecks) {
            status = statusRead;
            silentSamples = silentRead;
            checkCounter = checkRead;
        } else {
            s.ok = 0;
        }
    }
    s.Flag(programFlag);
    if (!s.writing) {
        for (int v = 0; v < QSoundVoiceCount; ++v) RefreshLanes(v);
    }
}

}  // namespace quillmar
