#pragma once

#include <functional>
#include <string>

// The few failures the program goes on after on purpose (a saved file whose
// owner cannot be given back, a folder whose rename cannot be made durable)
// stop nothing, but each leaves a notice. The core keeps no log of its own:
// the program names where the notices go, and without a receiver they go
// nowhere.
using FailureNotice = std::function<void(const std::string& text)>;

// The receiver of every later notice; an empty one drops them.
void setFailureNotice(FailureNotice receiver);

// Tells the receiver that `what` failed with the errno `err`.
void noticeFailure(const std::string& what, int err);
