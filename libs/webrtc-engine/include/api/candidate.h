#pragma once

// cricket::Candidate under the path newer callers include it by.

#include "p2p/base/candidate.h"
