#include <gtest/gtest.h>

#include <string>

#include "api/field_trials.h"
#include "api/transport/field_trial_based_config.h"
#include "api/make_ref_counted.h"
#include "api/rtc_error.h"
#include "rtc_base/copy_on_write_buffer.h"
#include "system_wrappers/include/field_trial.h"

namespace {

TEST(RTCErrorTest, CarriesTypeMessageAndDetail) {
  webrtc::RTCError error(webrtc::RTCErrorType::INVALID_PARAMETER, "bad value");
  EXPECT_FALSE(error.ok());
  EXPECT_STREQ(error.message(), "bad value");
  EXPECT_STREQ(webrtc::ToString(error.type()), "INVALID_PARAMETER");
  EXPECT_FALSE(error.sctp_cause_code());
  error.set_error_detail(webrtc::RTCErrorDetailType::SCTP_FAILURE);
  error.set_sctp_cause_code(12);
  EXPECT_EQ(error.error_detail(), webrtc::RTCErrorDetailType::SCTP_FAILURE);
  EXPECT_EQ(error.sctp_cause_code(), 12);
  EXPECT_TRUE(webrtc::RTCError::OK().ok());
}

TEST(RTCErrorOrTest, HoldsEitherAValueOrAnError) {
  webrtc::RTCErrorOr<std::string> value(std::string("v"));
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(value.error().ok());
  EXPECT_EQ(value.MoveValue(), "v");
  webrtc::RTCErrorOr<std::string> error(webrtc::RTCError(webrtc::RTCErrorType::INVALID_STATE, "closed"));
  ASSERT_FALSE(error.ok());
  EXPECT_STREQ(error.error().message(), "closed");
  EXPECT_THROW(error.value(), std::bad_variant_access);
}

struct Interface : rtc::RefCountInterface {
  virtual int answer() const = 0;
};
struct Impl : Interface {
  explicit Impl(int* destroyed) : destroyed(destroyed) {}
  ~Impl() override { ++*destroyed; }
  int answer() const override { return 42; }
  int* destroyed;
};
struct Plain {
  int value = 5;
};

TEST(RefCountTest, TheLastReferenceDeletesAndPlainTypesGetACounterToo) {
  int destroyed = 0;
  {
    rtc::scoped_refptr<Interface> a = rtc::make_ref_counted<Impl>(&destroyed);
    rtc::scoped_refptr<Interface> b = a;
    EXPECT_EQ(b->answer(), 42);
    a = nullptr;
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
  auto plain = rtc::make_ref_counted<Plain>();
  EXPECT_TRUE(plain->HasOneRef());
  EXPECT_EQ(plain->value, 5);
}

TEST(CopyOnWriteBufferTest, CopiesShareUntilOneIsWritten) {
  rtc::CopyOnWriteBuffer a(std::string("hello"));
  rtc::CopyOnWriteBuffer b = a;
  EXPECT_EQ(a.cdata(), b.cdata());
  b.MutableData<char>()[0] = 'j';
  EXPECT_NE(a.cdata(), b.cdata());
  EXPECT_EQ(std::string(a.data<char>(), a.size()), "hello");
  EXPECT_EQ(std::string(b.data<char>(), b.size()), "jello");
  b.AppendData("!", 1);
  EXPECT_EQ(b.size(), 6u);
  EXPECT_FALSE(a == b);
  rtc::CopyOnWriteBuffer empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_TRUE(empty == rtc::CopyOnWriteBuffer());
}

struct TrialCase {
  const char* text;
  bool valid;
  const char* key;
  const char* value;
};

class FieldTrialsTest : public ::testing::TestWithParam<TrialCase> {};

TEST_P(FieldTrialsTest, ParsesPairsAndKeepsThoseBeforeAFault) {
  const auto& c = GetParam();
  webrtc::FieldTrials trials(c.text);
  EXPECT_EQ(trials.IsValid(), c.valid);
  EXPECT_EQ(trials.Lookup(c.key), c.value);
  EXPECT_EQ(webrtc::field_trial::FindFullName(c.key), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldTrialsTest,
    ::testing::Values(TrialCase{"", true, "WebRTC-A", ""},
                      TrialCase{"WebRTC-A/Enabled/", true, "WebRTC-A", "Enabled"},
                      TrialCase{"WebRTC-A/Enabled/WebRTC-B/min:32kbps,max:32kbps/", true, "WebRTC-B",
                                "min:32kbps,max:32kbps"},
                      TrialCase{"WebRTC-A/Enabled/WebRTC-B/x", false, "WebRTC-A", "Enabled"},
                      TrialCase{"WebRTC-A/Enabled/WebRTC-B/x", false, "WebRTC-B", ""},
                      TrialCase{"WebRTC-A/Enabled/WebRTC-A/Disabled/", false, "WebRTC-A", "Enabled"},
                      TrialCase{"WebRTC-A/Enabled/WebRTC-A/Enabled/", true, "WebRTC-A", "Enabled"},
                      TrialCase{"/Enabled/", false, "WebRTC-A", ""}));

TEST(FieldTrialsTest, TheProcessWideSetComesBackWhenTheObjectGoes) {
  webrtc::field_trial::InitFieldTrialsFromString("WebRTC-Outer/Enabled/");
  {
    webrtc::FieldTrials inner("WebRTC-Inner/Disabled/");
    EXPECT_TRUE(webrtc::field_trial::IsDisabled("WebRTC-Inner"));
    EXPECT_EQ(webrtc::field_trial::FindFullName("WebRTC-Outer"), "");
    EXPECT_TRUE(inner.IsDisabled("WebRTC-Inner"));
  }
  EXPECT_TRUE(webrtc::field_trial::IsEnabled("WebRTC-Outer"));
  // A view over the process-wide set follows it.
  const webrtc::FieldTrialBasedConfig processWide;
  EXPECT_TRUE(processWide.IsEnabled("WebRTC-Outer"));
  webrtc::field_trial::InitFieldTrialsFromString(nullptr);
  EXPECT_EQ(webrtc::field_trial::FindFullName("WebRTC-Outer"), "");
  EXPECT_EQ(processWide.Lookup("WebRTC-Outer"), "");
}

}  // namespace
