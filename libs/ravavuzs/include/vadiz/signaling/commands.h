#pragma once

// Every command the client sends, with the records and enumerations nested in
// them. The responses whose fields these commands define are in
// commands_responses.h (they need the incoming-message bases).

#include "vadiz/basic_movie_info.h"
#include "vadiz/signaling/capabilities.h"
#include "vadiz/signaling/chat_history_entry.h"
#include "vadiz/signaling/commands_base.h"
#include "vadiz/signaling/commands_call.h"
#include "vadiz/signaling/commands_control.h"
#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/hangup_reason.h"
#include "vadiz/signaling/json_value.h"
#include "vadiz/signaling/media_settings.h"
#include "vadiz/signaling/participant_state_record.h"
