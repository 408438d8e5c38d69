#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "online/json/json_reader.h"
#include "online/json/json_value.h"
#include "platform/error/vb_error.h"

namespace sr::json {
namespace {

int errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

TEST(JsonObject, KeepsInsertionOrderAndRefusesRepeatedNames) {
    // More members than the small-object search covers, so the hashed look-up is used as well.
    auto object = std::make_shared<JsonObject>();
    std::vector<std::u16string> names;
    for (int i = 40; i > 0; --i) {
        names.push_back(u"m" + std::u16string(static_cast<size_t>(i), u'x'));
        object->add(names.back(), JsonValue(Decimal(i)));
    }
    EXPECT_EQ(object->keys(), names);
    EXPECT_EQ(object->item(names[5]).asNumber().toInt64(), 35);
    EXPECT_TRUE(object->exists(names[39]));
    EXPECT_FALSE(object->exists(u"M" + names[0].substr(1)));
    EXPECT_EQ(errorNumberOf([&] { object->add(names[20], JsonValue(true)); }), 457);
    EXPECT_EQ(object->count(), 40);
    EXPECT_EQ(object->item(names[20]).asNumber().toInt64(), 20);
}

TEST(JsonValue, AccessOfTheWrongKindRaisesNumberedErrors) {
    auto array = std::make_shared<JsonArray>();
    array->add(JsonValue(u"x"));
    const JsonValue list(array);
    EXPECT_EQ(list.array().item(1).asText(), u"x");
    EXPECT_EQ(errorNumberOf([&] { list.array().item(0); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { list.array().item(2); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { list[u"a"]; }), 424);
    EXPECT_EQ(errorNumberOf([&] { JsonValue()[u"a"]; }), 424); // no reply object at all
    EXPECT_EQ(errorNumberOf([&] { list.object(); }), err::kTypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { list.asText(); }), err::kTypeMismatch);
    EXPECT_EQ(errorNumberOf([&] { JsonValue::null().asText(); }), 94);
    EXPECT_EQ(errorNumberOf([&] { JsonValue(u"LOGGED").asNumber(); }), err::kTypeMismatch);
}

TEST(JsonValue, PlainValuesReadAsEachOther) {
    EXPECT_EQ(JsonValue(true).asText(), u"True");
    EXPECT_EQ(JsonValue(true).asNumber().toInt64(), -1);
    EXPECT_EQ(JsonValue(u"12").asNumber().toInt64(), 12);
    EXPECT_EQ(JsonValue(Decimal::fromText(u"0.5")).asText(), u"0.5");
    EXPECT_TRUE(JsonValue(Decimal(3)).asBoolean());
    EXPECT_FALSE(JsonValue().asBoolean());
}

// A document's values live in its store: a value taken out of it must keep the store, and an object built
// by hand must own what it was given, after the document and the originals are gone (the sanitizer build
// reports any read of freed memory here).
TEST(JsonValue, ValuesTakenFromADocumentOutliveIt) {
    JsonValue inner, text, item;
    auto built = std::make_shared<JsonArray>();
    {
        JsonParseResult r =
            parseJsonText(u"{\"o\":{\"k\":\"v\u00e9\"},\"s\":\"Jingle « 1 »\",\"a\":[[1,2]]}");
        ASSERT_TRUE(r.errors.empty());
        inner = r.value[u"o"];
        text = r.value[u"s"];
        item = r.value[u"a"].array().item(1);
        built->add(r.value[u"o"][u"k"]);
        built->add(JsonValue(std::u16string(u"made") + u" here"));
        r = parseJsonText(u"[]"); // the first document's last holders are the copies taken above
    }
    EXPECT_EQ(inner[u"k"].asText(), u"v\u00e9");
    EXPECT_EQ(text.asText(), u"Jingle « 1 »");
    EXPECT_EQ(item.array().item(2).asNumber().toInt64(), 2);
    const JsonValue list(built);
    built.reset();
    auto object = std::make_shared<JsonObject>();
    object->add(std::u16string(u"list"), list);
    object->add(std::u16string(u"inner"), inner);
    inner = JsonValue();
    const JsonValue held(object);
    object.reset();
    EXPECT_EQ(held[u"list"].array().item(1).asText(), u"v\u00e9");
    EXPECT_EQ(held[u"list"].array().item(2).asText(), u"made here");
    EXPECT_EQ(held[u"inner"][u"k"].asText(), u"v\u00e9");
}

} // namespace
} // namespace sr::json
