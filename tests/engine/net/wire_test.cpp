// Writer, reader, framing and hashing: the byte layouts other peers rely on.

#include <gtest/gtest.h>

#include "engine/net/message_handlers.h"
#include "engine/net/network_codec.h"
#include "engine/net/network_message.h"
#include "engine/net/stable_hash.h"

namespace survival {
namespace {

// Takes ints so that hex literals and characters such as 'a' can stand in one list without casts.
// Each is cut to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Copies the writer's bytes into a vector, so that they compare directly with what Bytes returns.
std::vector<uint8_t> Written(const NetworkWriter& w) {
    return {w.data().begin(), w.data().end()};
}

TEST(NetworkWire, ValuesAreLittleEndianInTheirFixedSizes) {
    NetworkWriter w;
    // -2 is 0xFFFFFFFE in two's complement, so the low byte FE comes first and three FF follow.
    w.WriteInt32(-2);
    w.WriteUInt32(0x01020304);
    w.WriteUInt64(0x0102030405060708ull);
    w.WriteFloat(1.0f);
    w.WriteDouble(-2.0);
    w.WriteByte(0xAB);
    w.WriteBool(true);
    w.WriteBool(false);
    w.WriteVec3({1, 0, 0});
    w.WriteQuat(quat::identity);
    // The list holds 59 bytes: 4 + 4 + 8 for the integers, 4 + 8 for the float and double, 1 for
    // the byte, 2 for the bools, 12 for the Vec3 and 16 for the Quat. There is no padding and no
    // type tag between values. The quaternion ends in 0, 0, 0x80, 0x3F, which is 1.0f, so w is
    // written last.
    EXPECT_EQ(Written(w), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 4,    3, 2, 1, 8, 7, 6, 5, 4,    3,    2,
                                 1,    0,    0,    0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xAB, 1,
                                 0,    0,    0,    0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,
                                 0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}));

    // Nothing in the bytes says which type comes next, so the reads must follow the order of the
    // writes exactly.
    NetworkReader r(w.data());
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(r.ReadUInt64(), 0x0102030405060708ull);
    EXPECT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(r.ReadDouble(), -2.0);
    EXPECT_EQ(r.ReadByte(), 0xAB);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_EQ(r.ReadVec3(), Vec3(1, 0, 0));
    EXPECT_EQ(r.ReadQuat(), quat::identity);
    // Nothing left over shows that the reads used up as many bytes as the writes produced.
    EXPECT_EQ(r.remaining(), 0u);
}

// The prefix is a 16-bit count of UTF-8 bytes plus one. "hé" has three bytes, since é takes two,
// and so gets 4; the empty string gets 1, which leaves 0 free to mean absent.
TEST(NetworkWire, StringsCarryLengthPlusOneAndAbsentIsZero) {
    NetworkWriter w;
    w.WriteString(std::string_view("hé"));
    w.WriteString(std::string_view(""));
    w.WriteString(std::optional<std::string>());
    EXPECT_EQ(Written(w), Bytes({4, 0, 'h', 0xC3, 0xA9, 1, 0, 0, 0}));
    NetworkReader r(w.data());
    EXPECT_EQ(r.ReadString(), "hé");
    // Empty and absent must stay distinct through the optional read: prefix 1 gives an empty
    // string, prefix 0 gives nullopt.
    EXPECT_EQ(r.ReadOptionalString(), std::optional<std::string>(""));
    EXPECT_EQ(r.ReadOptionalString(), std::nullopt);
}

TEST(NetworkWire, EveryOverReadMakesTheMessageInvalid) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::function<void(NetworkReader&)> read;
    };
    // The string's prefix 9 promises 8 bytes where 2 remain. The array count 3 needs 12 bytes
    // where 4 remain. The huge count is 2147483647 and must end in InvalidMessage too, not in a
    // failed allocation. Both varint bytes have the continuation bit set, so the number runs off
    // the end.
    const std::vector<Case> cases = {
        {"int32 with 3 bytes", Bytes({1, 2, 3}), [](NetworkReader& r) { r.ReadInt32(); }},
        {"string longer than the rest", Bytes({9, 0, 'a', 'b'}),
         [](NetworkReader& r) { r.ReadString(); }},
        {"array count larger than the bytes left", Bytes({3, 0, 0, 0, 1, 0, 0, 0}),
         [](NetworkReader& r) { r.Read<std::vector<int32_t>>(); }},
        {"huge array count", Bytes({0xFF, 0xFF, 0xFF, 0x7F}),
         [](NetworkReader& r) { r.Read<std::vector<std::string>>(); }},
        {"varint without end", Bytes({0x80, 0x80}), [](NetworkReader& r) { r.ReadVarUInt(); }},
        {"empty Vec3", {}, [](NetworkReader& r) { r.ReadVec3(); }},
    };
    for (const auto& c : cases) {
        NetworkReader r(c.bytes);
        EXPECT_THROW(c.read(r), InvalidMessage) << c.name;
    }
}

// The count takes four bytes and the elements follow in their own fixed size, so two int32 values
// make 4 + 8 = 12 bytes.
TEST(NetworkWire, ArraysAreAnInt32CountAndNegativeReadsAsNone) {
    NetworkWriter w;
    w.Write(std::vector<int32_t>{7, -1});
    EXPECT_EQ(Written(w), Bytes({2, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    NetworkReader r(w.data());
    EXPECT_EQ(r.Read<std::vector<int32_t>>(), (std::vector<int32_t>{7, -1}));

    // These four bytes are the count -1, which reads as an empty vector and not as an error.
    const auto none = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
    NetworkReader nr(none);
    EXPECT_TRUE(nr.Read<std::vector<int32_t>>().empty());
}

// Seven bits go into each byte, lowest group first, with the high bit set while more follow. For
// 300 the low group is 0x2C, sent as 0xAC, and the rest is 2. 127 is the last value that fits in
// one byte, and 16384 the first that needs three.
TEST(NetworkWire, VarintsAreUnsignedLeb128) {
    const std::vector<std::pair<uint64_t, std::vector<uint8_t>>> cases = {
        {0, Bytes({0})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x80, 1})},
        {300, Bytes({0xAC, 0x02})},
        {16384, Bytes({0x80, 0x80, 1})}};
    for (const auto& [value, bytes] : cases) {
        NetworkWriter w;
        w.WriteVarUInt(value);
        EXPECT_EQ(Written(w), bytes) << value;
        NetworkReader r(w.data());
        EXPECT_EQ(r.ReadVarUInt(), value);
    }
}

TEST(NetworkWire, StableHashMatchesTheGamesItemHash) {
    // The hash starts at 23 and takes h * 31 + unit for each code unit. Empty text leaves the 23,
    // and "A" gives 23 * 31 + 65 = 778.
    EXPECT_EQ(GetStableHashCode(""), 23);
    EXPECT_EQ(GetStableHashCode("A"), 778);
    // 23*31^2 + 'A'*31 + 'B' computed by hand, and a long text that wraps negative.
    EXPECT_EQ(GetStableHashCode("AB"), 23 * 31 * 31 + 65 * 31 + 66);
    // The multiplication runs in uint32_t because overflow of a signed integer is undefined in
    // C++, while unsigned arithmetic wraps modulo 2^32.
    int32_t wrapped = 23;
    for (char c : std::string("Resources folder contains multiple items"))
        wrapped =
            static_cast<int32_t>(static_cast<uint32_t>(wrapped) * 31u + static_cast<uint8_t>(c));
    EXPECT_EQ(GetStableHashCode("Resources folder contains multiple items"), wrapped);
    // Non-ASCII text hashes its UTF-16 code units: 'é' is one unit, U+1F600 two.
    EXPECT_EQ(GetStableHashCode("é"), 23 * 31 + 0xE9);
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the unit 0xD83D and its lower
    // ten, 0x200, give 0xDE00.
    EXPECT_EQ(GetStableHashCode("\xF0\x9F\x98\x80"),
              static_cast<int32_t>((23u * 31u + 0xD83Du) * 31u + 0xDE00u));
}

TEST(NetworkWire, StableHashReadsMalformedUtf8AsReplacementCharacters) {
    // The expected text in UTF-16 code units, hashed by hand; U+FFFD for every maximal
    // ill-formed subsequence, as standard decoders replace them.
    auto units = [](std::initializer_list<uint32_t> code) {
        // Same recurrence as the hash, but fed with code units directly, so the expected values
        // depend on no UTF-8 decoder.
        uint32_t h = 23;
        for (uint32_t unit : code)
            h = h * 31u + unit;
        return static_cast<int32_t>(h);
    };
    constexpr uint32_t R = 0xFFFD;
    // The literals are split before "A" because a hex escape takes in every hex digit after it,
    // and A is one. The number of R in a row follows how far the bytes could still be a valid
    // start: E2 82 is a proper beginning and gives one, while in E0 80 AF the 80 may not follow
    // E0, so each byte counts alone.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"\xC3\x81", units({0xC1})},  // valid: 'Á'
        {"\xC3"
         "A",
         units({R, 'A'})},     // a lead byte before a plain letter
        {"\xC3", units({R})},  // cut off at the end
        {"\x81"
         "A",
         units({R, 'A'})},  // a lone continuation byte
        {"\xE2\x82"
         "A",
         units({R, 'A'})},                          // a three-byte form cut short
        {"\xE2\x82\xAC", units({0x20AC})},          // valid: the euro sign
        {"\xC0\xAF", units({R, R})},                // an overlong '/'
        {"\xE0\x80\xAF", units({R, R, R})},         // an overlong '/' in three bytes
        {"\xED\xA0\x80", units({R, R, R})},         // an encoded surrogate
        {"\xF4\x90\x80\x80", units({R, R, R, R})},  // above U+10FFFF
        {"\xF0\x9F\x98"
         "A",
         units({R, 'A'})},                              // a four-byte form cut short
        {"\xFF\xFE", units({R, R})},                    // bytes that never occur in UTF-8
        {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},  // valid: a surrogate pair
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(GetStableHashCode(text), expected) << testing::PrintToString(text);
    // A decoder that only masks bits would take 'A', 0x41, for a continuation byte with value 1
    // and turn C3 41 into 0xC1, the same as the valid C3 81. The two texts must hash apart.
    EXPECT_NE(GetStableHashCode("\xC3"
                                "A"),
              GetStableHashCode("\xC3\x81"));
}

// Goes by the name "LoginMsg", and so by the id hashed from it, whatever the type is called.
// Serialize and Deserialize must handle the fields in the same order.
struct PingTestMsg {
    static constexpr std::string_view kName = "LoginMsg";
    std::string account;
    int32_t value = 0;
    void Serialize(NetworkWriter& w) const {
        w.WriteString(std::string_view(account));
        w.WriteInt32(value);
    }
    void Deserialize(NetworkReader& r) {
        account = r.ReadString();
        value = r.ReadInt32();
    }
};

// The length counts the id and the payload but not itself. The first message has 2 for the id, 2
// for the string prefix, 2 for "ab" and 4 for the int32, which makes 10. The second has no
// payload, so its length is 2. The id is the low 16 bits of the name's hash, low byte first.
TEST(NetworkFraming, PacketIsVarintLengthThenIdThenPayload) {
    PacketBuilder packet;
    packet.Append(PingTestMsg{"ab", 5});
    packet.Append(uint16_t{0x1234}, {});
    const uint16_t id = MessageIdOf("LoginMsg");
    EXPECT_EQ(id, static_cast<uint16_t>(GetStableHashCode("LoginMsg")));
    std::vector<uint8_t> expected = {10,
                                     static_cast<uint8_t>(id),
                                     static_cast<uint8_t>(id >> 8),
                                     3,
                                     0,
                                     'a',
                                     'b',
                                     5,
                                     0,
                                     0,
                                     0,
                                     2,
                                     0x34,
                                     0x12};
    EXPECT_EQ(std::vector<uint8_t>(packet.data().begin(), packet.data().end()), expected);

    PacketParser parser(packet.data());
    uint16_t got = 0;
    std::span<const uint8_t> payload;
    ASSERT_TRUE(parser.Next(got, payload));
    EXPECT_EQ(got, id);
    NetworkReader r(payload);
    PingTestMsg message;
    message.Deserialize(r);
    EXPECT_EQ(message.account, "ab");
    EXPECT_EQ(message.value, 5);
    ASSERT_TRUE(parser.Next(got, payload));
    EXPECT_EQ(got, 0x1234);
    EXPECT_TRUE(payload.empty());
    // At the exact end of the packet Next returns false; running out inside a message throws
    // instead.
    EXPECT_FALSE(parser.Next(got, payload));
}

TEST(NetworkFraming, BrokenFramingIsInvalid) {
    // Length 1 cannot hold the two-byte id, length 5 has only two bytes behind it, and 0x80 is a
    // length varint that never ends.
    for (const auto& bytes : {Bytes({1, 0}), Bytes({5, 1, 2}), Bytes({0x80})}) {
        PacketParser parser(bytes);
        uint16_t id;
        std::span<const uint8_t> payload;
        EXPECT_THROW(parser.Next(id, payload), InvalidMessage);
    }
}

TEST(NetworkFraming, TwoMessageNamesWithOneIdAreAnErrorAtStartUp) {
    MessageHandlers handlers;
    handlers.Register<PingTestMsg>([](const PingTestMsg&) {});
    // Find a different name that lands on the same 16-bit id.
    const uint16_t id = MessageIdOf("LoginMsg");
    std::string clash;
    // With 65536 possible ids a match turns up after some tens of thousands of names on average.
    // None of them can equal "LoginMsg", as all start with "Msg".
    for (int i = 0; clash.empty(); ++i) {
        std::string name = "Msg" + std::to_string(i);
        if (MessageIdOf(name) == id) clash = name;
    }
    EXPECT_THROW(handlers.RegisterRaw(
                     id, clash, [](NetworkConnection&, NetworkReader&) {}, true),
                 std::logic_error);
    // Registering the same name again just replaces the handler.
    EXPECT_NO_THROW(handlers.Register<PingTestMsg>([](const PingTestMsg&) {}));
    // The network layer's own names cannot be taken over.
    handlers.Reserve("PingMsg");
    // Here even the same name under its own id is refused, unlike the repeated registration above.
    EXPECT_THROW(
        handlers.RegisterRaw(
            MessageIdOf("PingMsg"), "PingMsg", [](NetworkConnection&, NetworkReader&) {}, false),
        std::logic_error);
}

}  // namespace
}  // namespace survival
