/*
 * Makes marked symbols visible outside the library when PEAKBAR_BUILD is defined.
 */
#pragma once
#if defined(PEAKBAR_BUILD)
#define PEAKBAR_EXPORT __attribute__((visibility("default")))
#else
#define PEAKBAR_EXPORT
#endif
