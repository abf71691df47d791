// Reads arbitrary bytes as messages of the single-instance channel. The bytes are fed
// once whole and once in pieces whose sizes the input picks: both must end alike, take the
// same bytes, and a message read must encode back to exactly the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "services/HandBackMessage.h"

using namespace pallix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HandBackParser whole;
    const std::size_t used = whole.Feed(data, size);
    if (used > size) std::abort();

    // Piece sizes from the input itself, so that every split point gets tried.
    HandBackParser pieces;
    std::size_t fed = 0;
    std::size_t step = 0;
    while (fed < size && pieces.GetState() == HandBackParser::State::Incomplete) {
        const std::size_t piece = 1 + data[step++ % size] % 13;
        const std::size_t length = piece < size - fed ? piece : size - fed;
        const std::size_t took = pieces.Feed(data + fed, length);
        if (took > length) std::abort();
        fed += took;
        if (took < length) break;
    }
    if (pieces.GetState() != whole.GetState() || fed != used) std::abort();

    if (whole.GetState() == HandBackParser::State::Complete) {
        const HandBackMessage& message = whole.Message();
        if (!(pieces.Message() == message)) std::abort();
        if (message.path.size() > kMaxHandBackPath) std::abort();
        const std::vector<std::uint8_t> again = EncodeHandBack(message.kind, message.path);
        if (again != std::vector<std::uint8_t>(data, data + used)) std::abort();
        if (!DecodeHandBack(again.data(), again.size())) std::abort();
    } else if (DecodeHandBack(data, size)) {
        std::abort();
    }
    // Nothing more is taken once the parser has decided.
    if (whole.GetState() != HandBackParser::State::Incomplete && whole.Feed(data, size) != 0)
        std::abort();
    return 0;
}
