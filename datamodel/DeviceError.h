// The device error codes: what a link, a device or the parse of a logger image reports
// when a step fails. Codes below 1000 have their texts in the logger error dialog;
// 1000 and up belong to the packet link and the tagged data format.
#pragma once

namespace pallix {

enum DeviceError : int {
    kDeviceOk = 0,
    kNoEchoByte = 1,
    kNotLaunched = 2,
    kPortError = 3,
    kLoggerNotFound = 4,
    kOutOfMemory = 5,
    kNoByteReturned = 6,
    kHeaderChecksum = 7,
    kLockedInLaunchMode = 8,
    kInvalidByte = 9,
    kUnsupportedModel = 10,
    kModelChanged = 11,
    kMultipleNulls = 12,
    kLoggerInfoError = 13,
    kExtraBytes = 14,
    kDatafileChecksum = 15,
    kUserCancelled = 16,
    kBlockChecksum = 17,
    kInvalidFileLength = 18,
    kInvalidCommand = 19,
    // The conversion interpreter's codes.
    kLLOutOfMemory = 20,
    kLLNoChannels = 21,
    kLLBadTableCount = 22,
    kLLTooManyTables = 23,
    kLLBadOpcode = 24,  // also every program that breaks one of the interpreter's bounds
    kVersionNotSupported = 25,
    // Also an image shorter than its header, or one that ends before its end marker:
    // the bytes cannot be a whole logger memory.
    kDatafileCorrupt = 26,
    kHeaderCorrupted = 27,
    kLXParserError = 28,
    kLXParserNeedsUpdate = 29,
    kLXParserUnexpectedValue = 30,

    kLastDeviceErrorCode = 30,
    // Codes from here on are the packet link's and the tagged data's.
    kFirstLinkErrorCode = 1000,
    // Also a request too long to frame.
    kLinkMiscError = 1001,
    // A packet-protocol device that is not a tagged-protocol logger.
    kUnsupportedDataFormat = 1005,
    kLinkIncompletePacket = 1102,
    kLinkFcsFailed = 1103,
    kLinkTimeout = 1104,
    kLinkCannotOpenPort = 1105,
    // Also a reply frame too long for the buffer it goes to.
    kLinkBadPacket = 1106,
    kLinkCannotConfigurePort = 1107,
    kLinkInvalidBaudRate = 1108,
    // NACK code k from the logger is 1120 + k for k 0 to 7.
    kLinkNackNoPacketStart = 1120,
    // NACK code 3, and also a reply whose length bytes disagree with its size.
    kLinkNackBadEnd = 1123,
    kLinkNackUnknown = 1128,
    // Also a reply whose data do not fit the caller's buffer.
    kLinkResponseInvalid = 1129,
    kLinkCommandFailed = 1130,
};

}  // namespace pallix
