#pragma once

// The responses whose classes live in this area, in one include.

#include "vadiz/signaling/responses_ack.h"
#include "vadiz/signaling/responses_data.h"
