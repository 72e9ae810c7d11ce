#pragma once

// Every notification class the client reads, in one include.

#include "vadiz/signaling/notifications_call.h"
#include "vadiz/signaling/notifications_conference.h"
#include "vadiz/signaling/notifications_participants.h"
