#pragma once
// Keys written by openssl 3 (genpkey, pkey, ec, pkcs8), one P-256 key in each of its forms
// and keys of other algorithms and curves, with a signature that openssl made of kMessage.
#include <string>

namespace KeyTexts {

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
const char kEd25519Public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAR090JxMlOmhCXyT1OJaYr0wxPj5nnrxrXszSvSE2AQM=\n"
    "-----END PUBLIC KEY-----\n";

const char kMessage[] = "signed message";
// openssl dgst -sha256 -sign: r and s both 33 bytes, a zero before a set top bit.
const std::string kSignature(
    "\x30\x46\x02\x21\x00\xea\x89\xf6\xd3\xc8\xfd\x5c\xcc\xd0\x36\xc8\xf2\xe1\x07\x8a\xad\x7e"
    "\x69\x23\xdb\x5e\x58\x07\x07\x29\xe9\xae\x6a\x57\x35\xa1\x77\x02\x21\x00\xae\xae\x0c\x04"
    "\x24\xc4\x06\x9b\x5e\x46\x5e\xe0\x2b\x9b\x2a\x8f\x41\xeb\xe4\xa1\x7a\xeb\x6b\x71\x18\x69"
    "\xec\xf0\xc5\xa3\xc4\xaf",
    72);

}  // namespace KeyTexts
