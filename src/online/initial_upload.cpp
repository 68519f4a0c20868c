/*
 * Sends the player's summary as a web request run as a sequence of the component passed in; the
 * answer's text is ignored, and the returned handle is the caller's hold on the running upload.
 */
#include "online/initial_upload.h"

#include "online/online_answers.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "platform/web.h"

using tav::Component;
using tav::LogWarning;
using tav::ProgramVersion;
using tav::Runtime;
using tav::Sequence;
using tav::SequenceHandle;
using tav::WaitForResult;
using tav::WebGet;
using tav::WebResult;

namespace {
Sequence Upload(Runtime& rt) {
    WebResult r = co_await WaitForResult(WebGet(rt, PlayerUploadPath(rt.store(), ProgramVersion())));
    if (!r.ok) LogWarning("Initial request failed: {}", r.error);
}
}  // namespace

SequenceHandle SendInitialUpload(Component& owner) { return owner.StartSequence(Upload(owner.runtime())); }
