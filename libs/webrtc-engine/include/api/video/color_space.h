#pragma once

// How a frame's sample values map to colours: primaries, transfer
// characteristics, YUV matrix and value range, with the numbering of
// ITU-T H.273 (as in VP9/AV1/H.264 bitstreams). Plain value; any thread.

#include <cstdint>
#include <string>

namespace webrtc {

class ColorSpace {
public:
  enum class PrimaryID : uint8_t {
    kBT709 = 1,
    kUnspecified = 2,
    kBT470M = 4,
    kBT470BG = 5,
    kSMPTE170M = 6,
    kSMPTE240M = 7,
    kFILM = 8,
    kBT2020 = 9,
    kSMPTEST428 = 10,
    kSMPTEST431 = 11,
    kSMPTEST432 = 12,
    kJEDECP22 = 22,
  };
  enum class TransferID : uint8_t {
    kBT709 = 1,
    kUnspecified = 2,
    kGAMMA22 = 4,
    kGAMMA28 = 5,
    kSMPTE170M = 6,
    kSMPTE240M = 7,
    kLINEAR = 8,
    kLOG = 9,
    kLOG_SQRT = 10,
    kIEC61966_2_4 = 11,
    kBT1361_ECG = 12,
    kIEC61966_2_1 = 13,
    kBT2020_10 = 14,
    kBT2020_12 = 15,
    kSMPTEST2084 = 16,
    kSMPTEST428 = 17,
    kARIB_STD_B67 = 18,
  };
  enum class MatrixID : uint8_t {
    kRGB = 0,
    kBT709 = 1,
    kUnspecified = 2,
    kFCC = 4,
    kBT470BG = 5,
    kSMPTE170M = 6,
    kSMPTE240M = 7,
    kYCOCG = 8,
    kBT2020_NCL = 9,
    kBT2020_CL = 10,
    kSMPTE2085 = 11,
    kCDNCLS = 12,
    kCDCLS = 13,
    kBT2100_ICTCP = 14,
  };
  enum class RangeID : uint8_t {
    kInvalid = 0,
    kLimited = 1,  // Y 16..235, UV 16..240
    kFull = 2,     // 0..255
    kDerived = 3,  // from the transfer and matrix
  };
  enum class ChromaSiting : uint8_t { kUnspecified = 0, kCollocated = 1, kHalf = 2 };

  ColorSpace() = default;
  ColorSpace(PrimaryID primaries, TransferID transfer, MatrixID matrix, RangeID range)
      : m_primaries(primaries), m_transfer(transfer), m_matrix(matrix), m_range(range) {}

  PrimaryID primaries() const { return m_primaries; }
  TransferID transfer() const { return m_transfer; }
  MatrixID matrix() const { return m_matrix; }
  RangeID range() const { return m_range; }
  ChromaSiting chroma_siting_horizontal() const { return m_sitingHorizontal; }
  ChromaSiting chroma_siting_vertical() const { return m_sitingVertical; }

  // Each setter refuses a number outside its enumeration and says so.
  bool set_primaries_from_uint8(uint8_t value);
  bool set_transfer_from_uint8(uint8_t value);
  bool set_matrix_from_uint8(uint8_t value);
  bool set_range_from_uint8(uint8_t value);
  void set_primaries(PrimaryID value) { m_primaries = value; }
  void set_transfer(TransferID value) { m_transfer = value; }
  void set_matrix(MatrixID value) { m_matrix = value; }
  void set_range(RangeID value) { m_range = value; }
  void set_chroma_siting_horizontal(ChromaSiting value) { m_sitingHorizontal = value; }
  void set_chroma_siting_vertical(ChromaSiting value) { m_sitingVertical = value; }

  // "{primaries:1, transfer:1, matrix:1, range:1}" for log lines.
  std::string AsString() const;

  friend bool operator==(const ColorSpace&, const ColorSpace&) = default;

private:
  PrimaryID m_primaries = PrimaryID::kUnspecified;
  TransferID m_transfer = TransferID::kUnspecified;
  MatrixID m_matrix = MatrixID::kUnspecified;
  RangeID m_range = RangeID::kInvalid;
  ChromaSiting m_sitingHorizontal = ChromaSiting::kUnspecified;
  ChromaSiting m_sitingVertical = ChromaSiting::kUnspecified;
};

}  // namespace webrtc
