#pragma once

// The process's one receiver of a kind of line that the layers below hand
// on (a failure's text, a line of the record, a journal's notice), named by
// the program at start and empty until then. A kind is the std::function of
// its own signature, so no two kinds share a receiver.
template <typename Function> Function& receiverOf() {
    static Function receiver;
    return receiver;
}
