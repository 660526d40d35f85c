#pragma once

// Shorter time-outs for the HTTP client, for tests only. The program has no
// command line and no settings; the end-to-end tests give the client shorter
// time-outs through the environment (TARNELO_TEST_CONNECT_TIMEOUT_MS,
// TARNELO_TEST_STALL_TIMEOUT_MS and TARNELO_TEST_REQUEST_TIMEOUT_MS, read once
// when the client is made), so that a stalled or trickling answer does not hold
// a test for the built-in half minute or two minutes.

#include <QByteArrayView>

#include <chrono>

namespace tarnelo {

// `value` as whole milliseconds when it is nothing but decimal digits (white
// space around them allowed) and gives a time above 0 and below `builtIn`;
// otherwise (empty, zero, negative, larger, malformed) `builtIn`. It can only shorten.
std::chrono::milliseconds shortenedTimeout(QByteArrayView value, std::chrono::milliseconds builtIn);

} // namespace tarnelo
