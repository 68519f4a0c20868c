/*
 * Answers a press by checking the count-down first, then passing video 0 to the callback, with a
 * message when no video is asked for.
 */
#include "progress/simple_adv.h"

#include "platform/services.h"
#include "progress/message_manager.h"

using tav::LogInfo;

void SimpleAdv::CheckTimer() {
    if (countDownTimer && countDownTimer->isActiveAndEnabled()) {
        if (message) message->ShowMessage("TimerNoEnded");
        return;
    }
    if (advManager) {
        advManager(0);
        return;
    }
    LogInfo("No Internet.");
    if (message) message->ShowMessage("No Internet");
}
