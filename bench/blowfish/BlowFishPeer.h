// SPDX-License-Identifier: BSL-1.0
#pragma once
// The cases of the Blowfish benchmark and the interface of the other
// implementations measured beside ours.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velbench {

const std::size_t kBufferSize = 64 * 1024;
const std::size_t kMessageSize = 64;
const std::size_t kKeySize = 16;

// The chain block every message starts from, as its 8 bytes.
extern const unsigned char kIv[8];

enum class Mode
{
    ECB,
    CBC,
    CFB
};

// A kBufferSize buffer processed in place, message bytes a call; each call
// of a chained mode starts from kIv (as each of ours starts from the
// object's chain block).
struct BlowFishCase
{
    Mode mode;
    bool encrypt;
    std::size_t message;
};

// Another Blowfish, with its fastest call for each case.
class BlowFishPeer
{
public:
    virtual ~BlowFishPeer() = default;
    // Gets ready to run c under the kKeySize bytes of key (outside the
    // measured runs).
    virtual void Prepare(const BlowFishCase& c, const unsigned char* key) = 0;
    // Runs the prepared case on a kBufferSize buffer at data, in place.
    virtual void Run(unsigned char* data) = 0;
    // One key set-up of the cipher from the kKeySize bytes of key.
    virtual void SetUpKey(const unsigned char* key) = 0;
};

struct PeerMaker
{
    std::string name;
    std::unique_ptr<BlowFishPeer> (*make)();
};

// The peers this build has: OpenSSL always; libgcrypt and Crypto++ when
// their development packages were there when the benchmark was configured.
std::vector<PeerMaker> Peers();

std::unique_ptr<BlowFishPeer> MakeOpenSslPeer();
std::unique_ptr<BlowFishPeer> MakeGcryptPeer();
std::unique_ptr<BlowFishPeer> MakeCryptoppPeer();

} // namespace velbench
