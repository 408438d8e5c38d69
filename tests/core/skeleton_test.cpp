/*
 * Checks that VbError hands back its number, 13, and its text.
 */
#include <gtest/gtest.h>

#include "platform/error/vb_error.h"

TEST(VbError, CarriesNumberAndText) {
    sr::VbError e(sr::err::kTypeMismatch, "Type mismatch");
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch");
}
