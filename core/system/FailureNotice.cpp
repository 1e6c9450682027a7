#include "core/system/FailureNotice.h"

#include <cstring>
#include <utility>

namespace {

FailureNotice& receiver() {
    static FailureNotice r;
    return r;
}

} // namespace

void setFailureNotice(FailureNotice r) {
    receiver() = std::move(r);
}

void noticeFailure(const std::string& what, int err) {
    if (receiver()) {
        receiver()(what + ": " + std::strerror(err));
    }
}
