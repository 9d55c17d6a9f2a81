// The cases of a decimal counter that two benchmarks grade: numbers to count up from, with what
// the counter leaves, every digit a 9.
#pragma once

namespace orv::bench {

inline constexpr const char* kCounterCases =
    "blank -> halt, tape \"9\", head 500\n"
    "\"0\" -> halt, tape \"9\"\n"
    "\"5\" -> halt, tape \"9\"\n"
    "\"9\" -> halt, tape \"9\"\n"
    "\"00\" -> halt, tape \"99\", head 501\n"
    "\"09\" -> halt, tape \"99\"\n"
    "\"50\" -> halt, tape \"99\"\n"
    "\"77\" -> halt, tape \"99\"\n"
    "\"98\" -> halt, tape \"99\"\n"
    "\"000\" -> halt, tape \"999\", head 502\n"
    "\"123\" -> halt, tape \"999\"\n"
    "\"600\" -> halt, tape \"999\"\n"
    "\"990\" -> halt, tape \"999\"\n"
    "\"0000\" -> halt, tape \"9999\", head 503\n"
    "\"0123\" -> halt, tape \"9999\"\n"
    "\"1000\" -> halt, tape \"9999\"\n"
    "\"3210\" -> halt, tape \"9999\"\n"
    "\"4567\" -> halt, tape \"9999\"\n";

// The same at the tape's two ends.
inline constexpr const char* kCounterCasesAtTheEnds =
    "\"8\" at 1 -> halt, tape \"9\", head 1\n"
    "\"00\" at 999 -> halt, tape from 999 \"99\", head 1000\n";

}  // namespace orv::bench
