#include "api/video/color_space.h"

#include <initializer_list>

namespace webrtc {

namespace {

template <typename Enum>
bool setFromUint8(uint8_t value, std::initializer_list<Enum> allowed, Enum& target) {
  for (Enum candidate : allowed) {
    if (static_cast<uint8_t>(candidate) == value) {
      target = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ColorSpace::set_primaries_from_uint8(uint8_t value) {
  using P = PrimaryID;
  return setFromUint8(value,
                      {P::kBT709, P::kUnspecified, P::kBT470M, P::kBT470BG, P::kSMPTE170M, P::kSMPTE240M, P::kFILM,
                       P::kBT2020, P::kSMPTEST428, P::kSMPTEST431, P::kSMPTEST432, P::kJEDECP22},
                      m_primaries);
}

bool ColorSpace::set_transfer_from_uint8(uint8_t value) {
  using T = TransferID;
  return setFromUint8(value,
                      {T::kBT709, T::kUnspecified, T::kGAMMA22, T::kGAMMA28, T::kSMPTE170M, T::kSMPTE240M, T::kLINEAR,
                       T::kLOG, T::kLOG_SQRT, T::kIEC61966_2_4, T::kBT1361_ECG, T::kIEC61966_2_1, T::kBT2020_10,
                       T::kBT2020_12, T::kSMPTEST2084, T::kSMPTEST428, T::kARIB_STD_B67},
                      m_transfer);
}

bool ColorSpace::set_matrix_from_uint8(uint8_t value) {
  using M = MatrixID;
  return setFromUint8(value,
                      {M::kRGB, M::kBT709, M::kUnspecified, M::kFCC, M::kBT470BG, M::kSMPTE170M, M::kSMPTE240M,
                       M::kYCOCG, M::kBT2020_NCL, M::kBT2020_CL, M::kSMPTE2085, M::kCDNCLS, M::kCDCLS,
                       M::kBT2100_ICTCP},
                      m_matrix);
}

bool ColorSpace::set_range_from_uint8(uint8_t value) {
  using R = RangeID;
  return setFromUint8(value, {R::kInvalid, R::kLimited, R::kFull, R::kDerived}, m_range);
}

std::string ColorSpace::AsString() const {
  return "{primaries:" + std::to_string(static_cast<int>(m_primaries)) +
         ", transfer:" + std::to_string(static_cast<int>(m_transfer)) +
         ", matrix:" + std::to_string(static_cast<int>(m_matrix)) +
         ", range:" + std::to_string(static_cast<int>(m_range)) + "}";
}

}  // namespace webrtc
