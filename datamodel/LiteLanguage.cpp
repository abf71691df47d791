/*
 * Turns the channel program in a logger header into lookup tables of 256 values and decimal counts
 * per channel. The program is first expanded into a flat copy with its subroutine calls resolved,
 * then parsed into nodes addressed by byte position, and finally run once for every raw byte value
 * of each channel in the first section. The three steps must run in this order, as each reads what
 * the one before left in the file-wide interpreter state. That state also carries registers, the
 * decimals and the last result from one evaluation to the next.
 */
#include "datamodel/LiteLanguage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <string>

#include "datamodel/ByteOrder.h"
#include "datamodel/ThermistorTables.h"

namespace pallix {
namespace {

constexpr std::uint8_t kOpName = 0x88;
constexpr std::uint8_t kOpUnit = 0x89;
constexpr std::uint8_t kOpSetDecimals = 0x9A;
constexpr std::uint8_t kOpCall = 0xB5;
constexpr std::uint8_t kOpReturn = 0xB6;
constexpr std::uint8_t kOpTable = 0xFE;
constexpr std::uint8_t kOpSectionEnd = 0xFF;

// Highest index into kPow10 in Evaluate; the parser refuses larger operands, so the lookup there
// needs no check.
constexpr int kMaxDecimals = 4;
constexpr int kRegisterCount = 16;
constexpr int kRawCount = 256;

// Instruction classes; the class fixes the length and the operand's form.
enum : std::uint8_t {
    // The register number sits in the low four bits of the opcode itself, not in a byte after it.
    kClassRegister = 1,
    kClassImmediate = 11,
    kClassFirstText = 14,
    kClassLastText = 16,
    kClassTable = 19,
};

// What Evaluate does for an instruction. Several opcodes may share one action, so the action alone
// does not tell the length; that comes from the class.
enum Action : std::uint8_t {
    kNop,
    kStore,
    kLoad,
    kUnit,
    kZero,
    kNegate,
    kAddImm,
    kAddReg,
    kSubImm,
    kSubReg,
    kMulImm,
    kMulReg,
    kMulFracImm,
    kMulFracReg,
    kDivImm,
    kDivReg,
    kDivFracImm,
    kDivFracReg,
    kThermistor1,
    kThermistor2,
    kSetDecimals,
    kSin,
    kCos,
    kEnd,  // ends without setting the result
    kJump,
    kLoopStart,
    kLoopEnd,
    kJumpIfNotNegative,
    kJumpIfNegative,
    kSquare,
    kSqrt,
    kLog,
    kExp,
    kAngle,
    kTable,
    kUnsupported,  // the logger's own language; no meaning in a conversion
};

// The byte operand names a register only for these; elsewhere in its class any byte
// is allowed, as nothing is read with it.
constexpr bool ReadsRegisterOperand(Action action) {
    return action == kAddReg || action == kSubReg || action == kMulReg || action == kMulFracReg ||
           action == kDivReg || action == kDivFracReg;
}

struct OpInfo {
    std::uint8_t cls = 0;
    Action action = kNop;
};

constexpr std::array<OpInfo, 256> MakeOpTable() {
    // Opcodes not set below keep class 0 and kNop, so 0x70, for instance, is a valid one-byte
    // instruction without effect.
    std::array<OpInfo, 256> t{};
    auto set = [&t](int op, std::uint8_t cls, Action action) { t[op] = {cls, action}; };
    for (int op = 0x00; op <= 0x0F; ++op) set(op, 1, kStore);
    for (int op = 0x10; op <= 0x1F; ++op) set(op, 1, kLoad);
    for (int op = 0x20; op <= 0x4F; ++op) set(op, 1, kNop);
    for (int op = 0x50; op <= 0x5F; ++op) set(op, 7, kNop);
    for (int op = 0x60; op <= 0x6F; ++op) set(op, 1, kNop);
    set(0x80, 3, kNop);
    set(0x81, 13, kUnsupported);
    set(0x82, 9, kUnsupported);
    for (int op = 0x83; op <= 0x85; ++op) set(op, 17, kUnsupported);
    set(0x86, 18, kUnsupported);
    set(0x87, 18, kUnsupported);
    set(kOpName, 14, kNop);
    set(kOpUnit, 15, kUnit);
    set(0x8A, 0, kZero);
    set(0x8B, 0, kNegate);
    set(0x8C, 11, kAddImm);
    set(0x8D, 4, kAddReg);
    set(0x8E, 11, kSubImm);
    set(0x8F, 4, kSubReg);
    set(0x90, 11, kMulImm);
    set(0x91, 4, kMulReg);
    set(0x92, 11, kMulFracImm);
    set(0x93, 4, kMulFracReg);
    set(0x94, 11, kDivImm);
    set(0x95, 4, kDivReg);
    set(0x96, 11, kDivFracImm);
    set(0x97, 4, kDivFracReg);
    set(0x98, 0, kThermistor1);
    set(0x99, 0, kThermistor2);
    set(kOpSetDecimals, 3, kSetDecimals);
    set(0x9B, 0, kSin);
    set(0x9C, 0, kCos);
    set(0x9D, 16, kEnd);
    set(0x9E, 3, kNop);
    set(0xA1, 3, kNop);
    set(0xA2, 12, kUnsupported);
    set(0xA8, 8, kNop);
    set(0xA9, 5, kNop);
    set(0xAA, 5, kNop);
    set(0xAD, 3, kEnd);
    set(0xAF, 0, kEnd);
    set(0xB0, 0, kEnd);
    set(0xB3, 10, kUnsupported);
    set(0xB4, 6, kJump);
    set(kOpCall, 6, kNop);  // resolved by the expansion
    set(kOpReturn, 0, kNop);
    set(0xB7, 3, kLoopStart);
    set(0xB8, 0, kLoopEnd);
    set(0xB9, 6, kEnd);
    set(0xBA, 6, kEnd);
    set(0xBB, 6, kJumpIfNotNegative);
    set(0xBC, 6, kJumpIfNegative);
    set(0xC8, 3, kNop);
    set(0xC9, 3, kNop);
    set(0xCA, 11, kNop);
    set(0xCB, 4, kNop);
    set(0xCD, 0, kSquare);
    set(0xCE, 0, kSqrt);
    set(0xCF, 0, kLog);
    set(0xD0, 0, kExp);
    set(0xD1, 0, kAngle);
    set(0xFD, 16, kEnd);
    set(kOpTable, 19, kTable);
    set(kOpSectionEnd, 2, kEnd);
    return t;
}

constexpr std::array<OpInfo, 256> kOps = MakeOpTable();

// Text has no length byte: it runs up to and including the first byte of 0x80 or more, which is
// its last character.
constexpr bool IsText(std::uint8_t cls) { return cls >= kClassFirstText && cls <= kClassLastText; }

// Length of a fixed-length class; 0 for the variable and unsupported ones.
constexpr int ClassLength(std::uint8_t cls) {
    // Classes 0 to 2 are a lone opcode, 3 to 8 add one operand byte, and class 11 adds a 16-bit
    // operand.
    if (cls <= 2) return 1;
    if (cls <= 8) return 2;
    if (cls == kClassImmediate) return 3;
    return 0;
}

// Points of one table instruction. The parser spaces x evenly from 0 to 32768, so x is ascending
// and x[0] is 0, which Interpolate relies on.
struct InterpolationTable {
    int count = 0;
    std::array<float, LiteLanguage::kMaxTablePoints> x = {};
    std::array<float, LiteLanguage::kMaxTablePoints> y = {};
};

// The interpreter's process-wide state: one conversion runs at a time.
struct InterpreterState {
    std::int16_t a = 0;
    std::array<std::int16_t, kRegisterCount> r = {};
    // Decimals of the current value, 0 to kMaxDecimals; also the index of the power of ten the
    // value is divided by.
    std::int16_t d = 0;
    float result = 0;
    // Used twice: for return positions during the expansion, then for loop entries of three words
    // each during an evaluation. Both leave sp at 0 when they succeed.
    std::array<std::uint16_t, LiteLanguage::kStackSize> stack = {};
    int sp = 0;
    std::array<InterpolationTable, LiteLanguage::kMaxTables> tables = {};
    int tableCount = 0;
    std::array<std::uint8_t, LiteLanguage::kExpandedSize> expanded = {};
    std::array<LiteLanguage::Node, LiteLanguage::kNodeCount> nodes = {};
};

InterpreterState state;

// Arithmetic runs in 32 bits and keeps the low 16.
std::int16_t Cut(std::int32_t v) {
    // For example, 40000 becomes -25536.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// Truncates toward zero and keeps the low 16 bits, for any finite value.
std::int16_t TruncateCut(double v) {
    // Converting a double beyond the range of int32 is undefined, so multiples of 65536 are
    // removed first; the low 16 bits stay the same. 70000.7 becomes 70000, then 4464.
    const double t = std::fmod(std::trunc(v), 65536.0);
    return Cut(static_cast<std::int32_t>(t));
}

// Linear interpolation in steps of 64. For a = 1000, k is 15 and f is 40, giving t[15] less 40/64
// of delta[15]. A negative a would index before the table, so the caller has to rule it out.
std::int16_t Thermistor(const ThermistorTable& table, std::int16_t a) {
    const int k = a >> 6;
    const int f = a & 63;
    return Cut(table.t[k] - ((table.delta[k] * f) >> 6));
}

// Up to three points give a straight line from the first to the last; from four points on, a cubic
// is laid through four neighbours.
double Interpolate(const InterpolationTable& t, double x) {
    const int n = t.count;
    if (n <= 3) return t.y[0] + (t.y[n - 1] - t.y[0]) / (t.x[n - 1] - t.x[0]) * x;
    // Counts the points at or below x, so s - 1 is the point where the interval holding x begins.
    // With nine points, 4096 apart, x = 10000 gives s = 3 and uses points 2 to 5.
    int s = 0;
    if (x >= t.x[0]) {
        s = static_cast<int>(std::upper_bound(t.x.begin(), t.x.begin() + n, x) - t.x.begin());
    }
    // Four neighbouring points, kept inside the table at both ends.
    const int first = std::clamp(s - 1, 0, n - 4);
    double y = 0;
    // Lagrange form: the factors of a term are 1 at its own point and 0 at the other three, so the
    // curve passes through the four points. The x values differ, so no divisor is zero.
    for (int i = first; i < first + 4; ++i) {
        double term = t.y[i];
        for (int j = first; j < first + 4; ++j) {
            if (j != i) term *= (x - t.x[j]) / (static_cast<double>(t.x[i]) - t.x[j]);
        }
        y += term;
    }
    return y;
}

bool Push(std::uint16_t v) {
    if (state.sp >= LiteLanguage::kStackSize) return false;
    state.stack[state.sp++] = v;
    return true;
}

}  // namespace

// Run resets the table count and the decimals but keeps registers and the last result of the
// former conversion; this clears those as well.
void LiteLanguage::ResetState() { state = InterpreterState{}; }

int LiteLanguage::Run(const std::uint8_t* header, ChannelRecords& channels,
                      std::uint16_t& channelCount) {
    // Set before the expansion, so that a failure there reports no channels.
    channelCount = 0;
    state.tableCount = 0;
    state.d = 0;

    int length = 0;
    int code = ExpandProgram(header + kProgramOffset, kProgramReach, state.expanded.data(), length);
    if (code != kDeviceOk) return code;

    ChannelStarts first;
    ChannelStarts second;
    code = ParseProgram(state.expanded.data(), length, state.nodes.data(), first, second, channels,
                        channelCount);
    if (code != kDeviceOk) return code;
    // The program parsed well but names no channel in its first section, which gets a code of its
    // own.
    if (channelCount == 0) return kLLNoChannels;
    return BuildChannelTables(channelCount, first, channels);
}

// Copies instructions in the order they would run, following calls and dropping the call and
// return bytes, until two section ends have been copied. With a call to 5 at position 0, section
// ends at 2 and 3, a negate at 5 and a return at 6, the output is the negate and the two section
// ends, so length is 3.
int LiteLanguage::ExpandProgram(const std::uint8_t* program, int size, std::uint8_t* out,
                                int& length) {
    length = 0;
    state.sp = 0;
    int i = 0;
    int sectionEnds = 0;
    while (sectionEnds < 2) {
        if (i >= size) return kLLBadOpcode;
        const std::uint8_t op = program[i];
        const std::uint8_t cls = kOps[op].cls;
        int n = 0;
        if (op == kOpCall) {
            // The return position is that of the instruction after the two-byte call. A subroutine
            // that keeps calling itself fills the stack and fails here instead of looping forever.
            if (i + 2 > size || !Push(static_cast<std::uint16_t>(i + 2))) return kLLBadOpcode;
            // The target is one byte counted from the program start; the check at the top of the
            // loop catches one beyond size.
            i = program[i + 1];
            continue;
        }
        if (op == kOpReturn) {
            if (state.sp == 0) return kLLBadOpcode;
            i = state.stack[--state.sp];
            continue;
        }
        if (IsText(cls)) {
            int end = i + 1;
            while (end < size && program[end] < 0x80) ++end;
            if (end >= size) return kLLBadOpcode;
            n = end + 1 - i;
        } else if (cls == kClassTable) {
            if (i + 2 > size) return kLLBadOpcode;
            const int count = program[i + 1];
            if (count < 2 || count > kMaxTablePoints) return kLLBadTableCount;
            // Opcode, count byte, then a 16-bit value for each point.
            n = 2 + 2 * count;
            if (i + n > size) return kLLBadOpcode;
        } else {
            n = ClassLength(cls);
            if (n == 0 || kOps[op].action == kUnsupported || i + n > size) return kLLBadOpcode;
            if (op == kOpSectionEnd) ++sectionEnds;
        }
        // Checked before the copy, since repeated calls can make the output longer than the
        // program.
        if (length + n > kExpandedSize) return kLLBadOpcode;
        std::memcpy(out + length, program + i, static_cast<std::size_t>(n));
        length += n;
        i += n;
    }
    // A subroutine that holds the program's end never returns; its entry means nothing now.
    state.sp = 0;
    return kDeviceOk;
}

// Writes one node per instruction at the index of its first byte, so jump operands, which are
// positions in the expanded copy, index the nodes directly. It then checks the jumps and builds
// the labels. Tables are added behind state.tableCount, which the caller has to zero beforehand.
int LiteLanguage::ParseProgram(const std::uint8_t* expanded, int length, Node* nodes,
                               ChannelStarts& first, ChannelStarts& second,
                               ChannelRecords& channels, std::uint16_t& channelCount) {
    // Nodes left from an earlier program would otherwise still be marked present and let a bad
    // jump pass.
    std::fill(nodes, nodes + kNodeCount, Node{});
    channelCount = 0;
    first.count = 0;
    second.count = 0;

    int pos = 0;
    int sectionEnds = 0;
    while (sectionEnds < 2) {
        if (pos >= kNodeCount || pos >= length) return kLLBadOpcode;
        Node& node = nodes[pos];
        const std::uint8_t op = expanded[pos];
        const OpInfo info = kOps[op];
        node.present = true;
        node.opcode = op;
        node.action = info.action;
        // This is 0 for text and tables, whose branches below work out the length themselves.
        int n = ClassLength(info.cls);
        if (info.action == kUnsupported || op == kOpCall || op == kOpReturn) {
            return kLLBadOpcode;
        } else if (info.cls == kClassRegister) {
            // Opcode 0x13 has operand 3 and so loads r[3].
            node.operand = op & 0x0F;
        } else if (n == 2) {
            if (pos + 2 > length) return kLLBadOpcode;
            node.operand = expanded[pos + 1];
            // The operand byte can hold up to 255 but there are only 16 registers; refusing the
            // rest here lets Evaluate index them unchecked.
            if (ReadsRegisterOperand(info.action) && node.operand >= kRegisterCount)
                return kLLBadOpcode;
            if (op == kOpSetDecimals && node.operand > kMaxDecimals) return kLLBadOpcode;
        } else if (info.cls == kClassImmediate) {
            if (pos + 3 > length) return kLLBadOpcode;
            // Big-endian and signed: the bytes FF FE give -2.
            node.operand = static_cast<std::int16_t>(GetU16BE(expanded + pos + 1));
        } else if (IsText(info.cls)) {
            int end = pos + 1;
            while (end < length && expanded[end] < 0x80) ++end;
            // The length must fit the node's single byte.
            if (end >= length || end - pos > 255) return kLLBadOpcode;
            node.textStart = static_cast<std::uint16_t>(pos + 1);
            // Counts the final character too: for 88 54 E5, end is pos + 2, so the length is 2 and
            // the text reads "Te".
            node.textLength = static_cast<std::uint8_t>(end - pos);
            n = end + 1 - pos;
        } else if (info.cls == kClassTable) {
            if (state.tableCount >= kMaxTables) return kLLTooManyTables;
            if (pos + 2 > length) return kLLBadOpcode;
            const int count = expanded[pos + 1];
            if (count < 2 || count > kMaxTablePoints) return kLLBadTableCount;
            n = 2 + 2 * count;
            if (pos + n > length) return kLLBadOpcode;
            InterpolationTable& table = state.tables[state.tableCount];
            table.count = count;
            for (int k = 0; k < count; ++k) {
                // Five points lie at 0, 8192, 16384, 24576 and 32768. The divisor is why a table
                // needs at least two.
                table.x[k] = static_cast<float>(k * 32768.0 / (count - 1));
                const int v = GetU16BE(expanded + pos + 2 + 2 * k);
                // Values above 32768 are negative, so 65535 becomes -1, while 32768 itself stays
                // positive.
                table.y[k] = static_cast<float>(v <= 32768 ? v : v - 65536);
            }
            // The node keeps the table's index, not its data.
            node.operand = static_cast<std::int16_t>(state.tableCount++);
        }
        node.next = static_cast<std::uint16_t>(pos + n);
        if (op == kOpSectionEnd) ++sectionEnds;
        pos += n;
    }

    // Done after the whole parse because a jump may point forward. A target in the middle of an
    // instruction has no node and is refused, so Evaluate lands only on real instructions.
    for (int p = 0; p < kNodeCount; ++p) {
        const Node& node = nodes[p];
        if (node.present && (node.action == kJump || node.action == kJumpIfNotNegative ||
                             node.action == kJumpIfNegative)) {
            if (!nodes[node.operand].present) return kLLBadOpcode;
        }
    }

    // Labels, numbered across both sections; only the first section's channels convert.
    auto appendText = [&](std::string& label, const Node& node) {
        for (int k = 0; k < node.textLength; ++k) {
            // Clears the high bit that marks the last character.
            label += static_cast<char>(expanded[node.textStart + k] & 0x7F);
        }
    };
    int labels = 0;
    sectionEnds = 0;
    for (int p = 0; sectionEnds < 2; p = nodes[p].next) {
        const Node& node = nodes[p];
        if (node.opcode == kOpSectionEnd) ++sectionEnds;
        if (node.opcode != kOpName) continue;
        if (labels == kMaxChannels) return kLLBadOpcode;
        std::string label;
        appendText(label, node);
        label += "  (";
        // A channel without a unit is labelled with an empty one.
        int ends = sectionEnds;
        // Takes the first unit instruction after the name and gives up at the second section end.
        // The label then reads like "Name  (Unit)".
        for (int q = node.next; ends < 2; q = nodes[q].next) {
            if (nodes[q].opcode == kOpUnit) {
                appendText(label, nodes[q]);
                break;
            }
            if (nodes[q].opcode == kOpSectionEnd) ++ends;
        }
        label += ')';
        // The terminating zero is copied too, so the text must be shorter than the field.
        if (label.size() >= ChannelRecord::kLabelSize) return kLLBadOpcode;
        std::memcpy(channels[labels].label, label.c_str(), label.size() + 1);
        ++labels;
        ChannelStarts& starts = sectionEnds == 0 ? first : second;
        // The position of the name instruction itself; evaluation begins there and passes over it,
        // as it has no effect.
        starts.positions[starts.count++] = static_cast<std::uint16_t>(p);
    }
    // The first section's labels were written first, so record c and first.positions[c] belong to
    // the same channel.
    channelCount = static_cast<std::uint16_t>(first.count);
    return kDeviceOk;
}

// Fills both tables for every channel or leaves none: the first failure frees those of earlier
// channels as well.
int LiteLanguage::BuildChannelTables(int channelCount, const ChannelStarts& starts,
                                     ChannelRecords& channels) {
    auto release = [&] {
        for (int c = 0; c < channelCount; ++c) {
            channels[c].values.reset();
            channels[c].decimals.reset();
        }
    };
    for (int c = 0; c < channelCount; ++c) {
        ChannelRecord& record = channels[c];
        // The nothrow form returns null on failure, which becomes an error code instead of an
        // exception.
        record.values.reset(new (std::nothrow) float[kRawCount]);
        record.decimals.reset(new (std::nothrow) std::int16_t[kRawCount]);
        if (!record.values || !record.decimals) {
            release();
            return kLLOutOfMemory;
        }
        // Registers, decimals and the last result are not reset between passes. A program may thus
        // see what the previous raw value or channel left, and the order of these loops affects
        // the outcome.
        for (int j = 0; j < kRawCount; ++j) {
            if (Evaluate(state.nodes.data(), starts.positions[c], static_cast<std::int16_t>(j)) !=
                kDeviceOk) {
                release();
                return kLLBadOpcode;
            }
            // After a program that ends without a unit instruction, this is still the result of an
            // earlier evaluation.
            record.values[j] = state.result;
            record.decimals[j] = state.d;
        }
    }
    return kDeviceOk;
}

// Runs one channel program from start with raw in the accumulator, until a unit instruction, an
// end action or an error. The value is left in state.result and the decimals in state.d; only the
// code is returned.
int LiteLanguage::Evaluate(const Node* nodes, std::uint16_t start, std::int16_t raw) {
    static constexpr double kPow10[kMaxDecimals + 1] = {1, 10, 100, 1000, 10000};
    constexpr double kDegree = std::numbers::pi / 180.0;
    InterpreterState& s = state;
    std::int32_t a = raw;
    int code = kDeviceOk;
    std::uint16_t pos = start;
    for (int steps = 0;; ++steps) {
        // Backward jumps could otherwise run without end.
        if (steps == kMaxSteps) {
            code = kLLBadOpcode;
            break;
        }
        const Node& node = nodes[pos];
        const std::int32_t k = node.operand;
        // Set before the switch, so that jumps can override it and a loop start can save it as the
        // first instruction of its body.
        pos = node.next;
        bool done = false;
        switch (node.action) {
            case kNop:
                break;
            case kStore:
                s.r[k] = Cut(a);
                break;
            case kLoad:
                a = s.r[k];
                break;
            case kUnit:
                // With two decimals, 1234 becomes 12.34.
                s.result = static_cast<float>(a / kPow10[s.d]);
                done = true;
                break;
            case kZero:
                a = 0;
                break;
            case kNegate:
                a = -a;
                break;
            case kAddImm:
                a += k;
                break;
            case kAddReg:
                a += s.r[k];
                break;
            case kSubImm:
                a -= k;
                break;
            case kSubReg:
                a -= s.r[k];
                break;
            case kMulImm:
                a *= k;
                break;
            case kMulReg:
                a *= s.r[k];
                break;
            case kMulFracImm:
                // Treats the operand as a fraction of 32768: 16384 times 16384 gives 8192. Both
                // factors are 16-bit, so the product fits in 32 bits.
                a = a * k / 32768;
                break;
            case kMulFracReg:
                a = a * s.r[k] / 32768;
                break;
            case kDivImm:
                a = k == 0 ? 32767 : a / k;
                break;
            case kDivReg:
                // Division by zero gives the limit on the side of a: -5 yields -32768, while 0 or
                // 5 yields 32767.
                a = s.r[k] == 0 ? (a < 0 ? -32768 : 32767) : a / s.r[k];
                break;
            case kDivFracImm:
            case kDivFracReg: {
                const std::int32_t divisor = node.action == kDivFracImm ? k : s.r[k];
                // The inverse scaling: 100 divided by 16384 gives 200.
                a = divisor == 0 ? (a < 0 ? -32768 : 32767) : a * 32768 / divisor;
                break;
            }
            case kThermistor1:
            case kThermistor2:
                if (a < 0) {
                    code = kLLBadOpcode;
                    done = true;
                    break;
                }
                a = Thermistor(
                    node.action == kThermistor1 ? kFirstThermistorTable : kSecondThermistorTable,
                    static_cast<std::int16_t>(a));
                // Replaces decimals set earlier; a later set-decimals instruction still takes
                // effect.
                s.d = 2;
                break;
            case kSetDecimals:
                s.d = static_cast<std::int16_t>(k);
                break;
            case kSin:
                // The angle is in whole degrees and 1.0 is scaled to 32767, so 30 gives 16383.
                a = static_cast<std::int32_t>(std::sin(a * kDegree) * 32767);
                break;
            case kCos:
                a = static_cast<std::int32_t>(std::cos(a * kDegree) * 32767);
                break;
            case kEnd:
                done = true;
                break;
            case kJump:
                pos = static_cast<std::uint16_t>(k);
                break;
            case kJumpIfNotNegative:
                if (a >= 0) pos = static_cast<std::uint16_t>(k);
                break;
            case kJumpIfNegative:
                if (a < 0) pos = static_cast<std::uint16_t>(k);
                break;
            case kLoopStart:
                if (s.sp + 3 > kStackSize) {
                    code = kLLBadOpcode;
                    done = true;
                    break;
                }
                s.stack[s.sp++] = pos;
                // An operand of 0 means 256 passes. The entry holds the body's start, the pass
                // count and the passes done.
                s.stack[s.sp++] = static_cast<std::uint16_t>(k == 0 ? 256 : k);
                s.stack[s.sp++] = 0;
                break;
            case kLoopEnd:
                if (s.sp < 3) {
                    code = kLLBadOpcode;
                    done = true;
                    break;
                }
                // Counts the pass just finished, so the body runs at least once, and a count of 3
                // runs it three times. The entry is dropped after the last pass.
                if (++s.stack[s.sp - 1] < s.stack[s.sp - 2]) {
                    pos = s.stack[s.sp - 3];
                } else {
                    s.sp -= 3;
                }
                break;
            case kSquare:
                a = a * a / 32768;
                break;
            case kSqrt:
                // Square root on the fraction scale: 8192, a quarter, gives 16383, about a half.
                // Negative input gives 0.
                a = a < 0 ? 0 : static_cast<std::int32_t>(std::sqrt(a * 32767.0));
                break;
            case kLog:
                // Maps 1 to 32767 onto 0 to 239. The exponential below undoes it up to truncation:
                // 1000 gives 159, and 159 gives 980.
                a = a <= 0 ? 0 : static_cast<std::int32_t>(std::log(a) * 23.0831206542234);
                break;
            case kExp:
                // At 240 the power would reach about 32768, which no longer fits in 16 signed
                // bits, so it is capped at 32767.
                a = a < 0     ? 0
                    : a < 240 ? static_cast<std::int32_t>(std::pow(1.044273782427414, a))
                              : 32767;
                break;
            case kAngle: {
                // The accumulator is not read: r[6] takes the place of the sine and r[7] that of
                // the cosine, so a program has to store both first.
                const double angle =
                    std::atan2(s.r[6] / 32768.0, s.r[7] / 32768.0) * (180.0 / std::numbers::pi);
                double v = angle >= 0 ? angle + 0.5 : angle - 0.5;
                if (v < 0) v += 360;
                a = static_cast<std::int32_t>(v);
                break;
            }
            case kTable:
                // The half is added before truncation, so 12.6 gives 13. A curve that leaves the
                // 16-bit range wraps.
                a = TruncateCut(Interpolate(s.tables[k], a) + 0.5);
                break;
            default:
                // Only kUnsupported can arrive here, and the parser already refuses it.
                code = kLLBadOpcode;
                done = true;
                break;
        }
        // Each instruction starts from a 16-bit accumulator, which keeps the products above within
        // 32 bits. 30000 plus 10000 goes on as -25536.
        a = Cut(a);
        if (done) break;
    }
    s.a = static_cast<std::int16_t>(a);
    // Loop entries never outlive the evaluation that pushed them.
    s.sp = 0;
    return code;
}

}  // namespace pallix
