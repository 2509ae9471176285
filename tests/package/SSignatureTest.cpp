// Keys and signatures: openssl's read and verified, ours written as openssl writes them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "package/SDerReader.h"
#include "package/SPrivateKey.h"
#include "package/SPublicKey.h"
#include "package/SSha256.h"
#include "package/SSignature.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestFolder.h"

namespace {

// openssl 3's keys: one P-256 key in its forms, a key on another curve; a signature.
const char kPrivate[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgA9WbY8T5aW89fLB6\n"
    "jOwhbHORT3fWDPoMjJwnU+ea3SGhRANCAAQiIGkMm96k/Udg9N0JlALu/f8hrZ1/\n"
    "GteyrMRgnNXxIrwQQJ7zN8Z95inK1g7dUDR3+S2gElHu/z+Cg0Sr4Dhq\n"
    "-----END PRIVATE KEY-----\n";
const char kPublic[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEIiBpDJvepP1HYPTdCZQC7v3/Ia2d\n"
    "fxrXsqzEYJzV8SK8EECe8zfGfeYpytYO3VA0d/ktoBJR7v8/goNEq+A4ag==\n"
    "-----END PUBLIC KEY-----\n";
// The same key in the older form, which names its curve inside.
const char kEcPrivate[] =
    "-----BEGIN EC PRIVATE KEY-----\n"
    "MHcCAQEEIAPVm2PE+WlvPXyweozsIWxzkU931gz6DIycJ1Pnmt0hoAoGCCqGSM49\n"
    "AwEHoUQDQgAEIiBpDJvepP1HYPTdCZQC7v3/Ia2dfxrXsqzEYJzV8SK8EECe8zfG\n"
    "feYpytYO3VA0d/ktoBJR7v8/goNEq+A4ag==\n"
    "-----END EC PRIVATE KEY-----\n";
// The same key without its public point, and with the point of another P-256 key.
const char kPrivateWithoutPoint[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MEECAQAwEwYHKoZIzj0CAQYIKoZIzj0DAQcEJzAlAgEBBCAD1ZtjxPlpbz18sHqM\n"
    "7CFsc5FPd9YM+gyMnCdT55rdIQ==\n"
    "-----END PRIVATE KEY-----\n";
const char kPrivateWithOtherPoint[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgA9WbY8T5aW89fLB6\n"
    "jOwhbHORT3fWDPoMjJwnU+ea3SGhRANCAAQRb4Bovc0fUBUzaMH4Qxi7J4Lvkjeb\n"
    "xMaIWhegmbQTk03wkj5cW3Dp6WWr5QKRTOMT2tKfMVfzVx5hadUW9G4K\n"
    "-----END PRIVATE KEY-----\n";
const char kPublicCompressed[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MDkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDIgACIiBpDJvepP1HYPTdCZQC7v3/Ia2d\n"
    "fxrXsqzEYJzV8SI=\n"
    "-----END PUBLIC KEY-----\n";
const char kSecp256k1Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFYwEAYHKoZIzj0CAQYFK4EEAAoDQgAEUE0SwQlhAfNRPZkSWoFkF2IrbbdsZreW\n"
    "04nSv2tUABuELk5OibRYvzj+2JU9hl/5G1d9mH1wxkZEZpfdhjFcog==\n"
    "-----END PUBLIC KEY-----\n";

const char kMessage[] = "signed message";
// openssl dgst -sha256 -sign: r and s both 33 bytes, a zero before a set top bit.
const std::string kSignature(
    "\x30\x46\x02\x21\x00\xea\x89\xf6\xd3\xc8\xfd\x5c\xcc\xd0\x36\xc8\xf2\xe1\x07\x8a\xad\x7e"
    "\x69\x23\xdb\x5e\x58\x07\x07\x29\xe9\xae\x6a\x57\x35\xa1\x77\x02\x21\x00\xae\xae\x0c\x04"
    "\x24\xc4\x06\x9b\x5e\x46\x5e\xe0\x2b\x9b\x2a\x8f\x41\xeb\xe4\xa1\x7a\xeb\x6b\x71\x18\x69"
    "\xec\xf0\xc5\xa3\xc4\xaf",
    72);

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

const uint8_t* U8(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(&bytes[0]); }

std::string Der(const SSignature& sig) { auto der = sig.GetDer(); return {der.begin(), der.end()}; }

bool Verifies(const SPublicKey& key, const std::string& data, const std::string& signature) {
    return key.VerifyData(data.data(), data.size(), U8(signature), signature.size());
}

TEST(SDer, RefusesOtherLengthsAndReadsPastTheEnd) {
    // Each would read as an INTEGER of one byte if its length were taken.
    const std::pair<const char*, std::string> cases[] = {
        {"tag alone", "\2"},
        {"another tag", "\4\1\1"},
        {"indefinite length", std::string("\2\x80\1\0\0", 5)},
        {"long form of a short length", "\2\x81\1\1"},
        {"long form with a zero first", std::string("\2\x82\0\1\1", 5)},
        {"length past the end", "\2\2\1"},
        {"long length past the end", "\2\x82\1"},
    };
    for (const auto& [what, der] : cases) {
        uint8_t value[4];
        SDerReader reader(reinterpret_cast<const uint8_t*>(der.data()), der.size());
        EXPECT_FALSE(reader.ReadUnsigned(value, sizeof(value))) << what;
        EXPECT_FALSE(reader.IsNext(SDerTag::kInteger)) << what;  // failed for good
    }
}

TEST(SSignature, KeysOfOtherToolsLoadAndAnythingElseIsRefused) {
    const std::string body = "A4ag==";  // the last base64 of the public key
    const struct {
        const char* what;
        std::string text;
        bool isPublic, loads;
    } cases[] = {
        {"public", kPublic, true, true},
        {"CR LF, text around", "note\r\n" + Replaced(kPublic, "\n", "\r\n") + "more", true, true},
        {"private as public", kPrivate, true, false},
        {"compressed point", kPublicCompressed, true, false},
        {"curve secp256k1", kSecp256k1Public, true, false},
        {"garbage", "-----BEGIN PUBLIC KEY-----\n!!!!\n-----END PUBLIC KEY-----\n", true, false},
        {"bytes left out", Replaced(kPublic, "fxrXsqzEYJzV8SK8EECe", ""), true, false},
        {"unused bits set", Replaced(kPublic, body, "A4ah=="), true, false},
        {"DER after the key", Replaced(kPublic, body, "A4agUA"), true, false},
        {"oversized", std::string(70000, ' ') + kPublic, true, false},
        {"PKCS#8", kPrivate, false, true},
        {"EC PRIVATE KEY", kEcPrivate, false, true},
        {"another curve", Replaced(kPrivate, "AwEHBG0w", "AwEIBG0w"), false, false},
        {"without its point", kPrivateWithoutPoint, false, false},
        {"with another key's point", kPrivateWithOtherPoint, false, false},
    };
    for (const auto& c : cases) {
        SPublicKey publicKey;
        SPrivateKey privateKey;
        const bool loaded = c.isPublic ? publicKey.LoadPem(c.text.data(), c.text.size())
                                       : privateKey.LoadPem(c.text.data(), c.text.size());
        EXPECT_EQ(loaded, c.loads) << c.what;
        if (!loaded) continue;
        // Written again exactly as openssl wrote them, but for CR LF.
        const SPublicKey& key = c.isPublic ? publicKey : privateKey.GetPublicKey();
        EXPECT_EQ(key.GetPem().GetText(), Replaced(kPublic, "\n", "\r\n")) << c.what;
        if (!c.isPublic) {
            EXPECT_EQ(privateKey.GetPem().GetText(), Replaced(kPrivate, "\n", "\r\n")) << c.what;
        }
    }
}

TEST(SSignature, OpensslSignatureVerifiesAndNoBitOfItOrOfTheDataMayChange) {
    SPublicKey key;
    ASSERT_TRUE(key.LoadPem(kPublic, sizeof(kPublic) - 1));
    EXPECT_TRUE(Verifies(key, kMessage, kSignature));
    for (size_t bit = 0; bit < kSignature.size() * 8; ++bit) {
        std::string changed = kSignature;
        changed[bit / 8] ^= static_cast<char>(1 << (bit % 8));
        EXPECT_FALSE(Verifies(key, kMessage, changed)) << bit;
    }
    EXPECT_FALSE(SPublicKey().VerifyData(kMessage, 14, U8(kSignature), kSignature.size()));
    // Read back as it came; with a number wider than CNG's it is refused.
    SSignature signature;
    ASSERT_TRUE(signature.SetDer(U8(kSignature), kSignature.size()));
    EXPECT_EQ(Der(signature), kSignature);
    const std::string wide = "\x30\x26\x02\x21" + std::string(33, 1) + std::string("\2\1\1");
    EXPECT_FALSE(signature.SetDer(U8(wide), wide.size()));
}

// A file is hashed in steps like its bytes, and a change past the first step shows.
TEST(SSignature, FilesAreHashedInStepsLikeTheirBytes) {
    uint8_t digest[SSha256::kSize];
    ASSERT_TRUE(SSha256::HashData("abc", 3, digest));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(digest), 4), "\xba\x78\x16\xbf");
    SPrivateKey key;  // another key's refusal: the console tool's tests
    ASSERT_TRUE(key.Generate());
    const SPublicKey& verifier = key.GetPublicKey();
    TestFolder folder;
    std::string data = TestRandom(1).Noise(1024 * 1024 * 2 + 3);
    const std::string path = folder.WriteFile("big.bin", data);
    SSignature signature;
    ASSERT_TRUE(key.SignFile(path.c_str(), signature));
    const std::string der = Der(signature);
    EXPECT_TRUE(verifier.VerifyFile(path.c_str(), U8(der), der.size()));
    EXPECT_TRUE(Verifies(verifier, data, der));
    data[1024 * 1024] ^= 1;  // just past the first step
    folder.WriteFile("big.bin", data);
    EXPECT_FALSE(verifier.VerifyFile(path.c_str(), U8(der), der.size()));
    EXPECT_FALSE(verifier.VerifyFile((folder / "missing.bin").c_str(), U8(der), der.size()));
    EXPECT_FALSE(key.SignFile((folder / "missing.bin").c_str(), signature));
}

}  // namespace
