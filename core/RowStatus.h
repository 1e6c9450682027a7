#pragma once

#include "core/AnsiText.h"
#include "core/TItm.h"

// The status-bar text for a clicked row: the entry's state, then its time as
// "yyyy-mm-dd hh:mm:ss". The announced flag is tested before the time.
AnsiString rowStatus(const TItm& it, TDateTime now);
