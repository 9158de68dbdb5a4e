// The audio requests: the wave output devices and their driver message, sounds played and
// listed, the speakerphone of the phone-services library, and the host's speakers.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnWaveOutQuery(Request<MessageId::WaveOutQuery>& r);
void OnWaveOutMessage(Request<MessageId::WaveOutMessage>& r);
void OnPlaySound(Request<MessageId::PlaySound>& r);
void OnStopSound(Request<MessageId::StopSound>& r);
void OnSpeakerphone(Request<MessageId::Speakerphone>& r);
void OnListSound(Request<MessageId::ListSound>& r);
void OnHostAudio(Request<MessageId::HostAudio>& r);

}  // namespace handheld
