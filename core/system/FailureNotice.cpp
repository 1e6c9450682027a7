/*
 * Joins what failed and strerror's words for the errno into one text for the receiver set last.
 */
#include "core/system/FailureNotice.h"

#include "core/system/Receiver.h"

#include <cstring>
#include <utility>

void setFailureNotice(FailureNotice r) {
    receiverOf<FailureNotice>() = std::move(r);
}

void noticeFailure(const std::string& what, int err) {
    const FailureNotice& receiver = receiverOf<FailureNotice>();
    if (receiver) {
        receiver(what + ": " + std::strerror(err));
    }
}
