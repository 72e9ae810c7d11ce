#include <gmock/gmock.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

#include <string>

#include "gst/gst_runtime.h"
#include "recording_sink.h"
#include "rtc_base/logging.h"

namespace {

using logging_test::LoggingTest;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class GstLogForwardingTest : public LoggingTest {
protected:
  void SetUp() override {
    LoggingTest::SetUp();
    ASSERT_EQ(webrtc::gst::GstRuntime::EnsureInitialized(), "");
    // Loading the plugin registers its categories.
    m_webrtcbin = gst_element_factory_make("webrtcbin", "forwarding");
    ASSERT_NE(m_webrtcbin, nullptr);
    gst_object_ref_sink(m_webrtcbin);
    m_category = _gst_debug_get_category("webrtcbin");
    ASSERT_NE(m_category, nullptr);
    if (gst_debug_category_get_threshold(m_category) < GST_LEVEL_WARNING) {
      GTEST_SKIP() << "GST_DEBUG keeps webrtcbin's warnings back";
    }
  }
  void TearDown() override {
    if (m_webrtcbin != nullptr) gst_object_unref(m_webrtcbin);
    LoggingTest::TearDown();
  }

  GstElement* m_webrtcbin = nullptr;
  GstDebugCategory* m_category = nullptr;
};

TEST_F(GstLogForwardingTest, WebrtcbinWarningsAndErrorsReachTheSinks) {
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  GstDebugCategory* other = nullptr;
  GST_DEBUG_CATEGORY_INIT(other, "tovimo-unrelated", 0, "a category the engine does not forward");
  gst_debug_set_threshold_for_name("tovimo-unrelated", GST_LEVEL_WARNING);

  GST_CAT_INFO_OBJECT(m_category, m_webrtcbin, "below the forwarded levels");
  GST_CAT_WARNING(other, "from elsewhere");
  const int line = __LINE__ + 1;
  GST_CAT_WARNING_OBJECT(m_category, m_webrtcbin, "warned %d times", 3);
  GST_CAT_ERROR(m_category, "an error");

  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text,
            "(gst_log_forwarding_test.cpp:" + std::to_string(line) + "): webrtcbin: <forwarding> warned 3 times\n");
  EXPECT_EQ(lines[0].severity, rtc::LS_WARNING);
  EXPECT_THAT(lines[1].text, MatchesRegex("\\(gst_log_forwarding_test\\.cpp:[0-9]+\\): webrtcbin: an error\n"));
  EXPECT_EQ(lines[1].severity, rtc::LS_ERROR);
}

TEST_F(GstLogForwardingTest, WarningsStayOutWhenOnlyErrorsAreWanted) {
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_ERROR);
  GST_CAT_WARNING_OBJECT(m_category, m_webrtcbin, "not wanted");
  GST_CAT_ERROR_OBJECT(m_category, m_webrtcbin, "wanted");
  ASSERT_EQ(sink.lines().size(), 1u);
  EXPECT_THAT(sink.lines()[0].text, HasSubstr("<forwarding> wanted\n"));
}

TEST_F(GstLogForwardingTest, WebrtcbinsOwnComplaintReachesTheSinks) {
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_WARNING);
  ASSERT_NE(gst_element_set_state(m_webrtcbin, GST_STATE_READY), GST_STATE_CHANGE_FAILURE);
  // An answer with no offer before it: webrtcbin refuses it.
  GstSDPMessage* sdp = nullptr;
  ASSERT_EQ(gst_sdp_message_new_from_text("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                          "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\n"
                                          "a=mid:0\r\na=sendrecv\r\na=rtpmap:111 opus/48000/2\r\n",
                                          &sdp),
            GST_SDP_OK);
  GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(m_webrtcbin, "set-remote-description", answer, promise);
  gst_promise_wait(promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(answer);
  gst_element_set_state(m_webrtcbin, GST_STATE_NULL);
  const auto lines = sink.linesWith("for setting remote answer description");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, rtc::LS_WARNING);
  EXPECT_THAT(lines[0].text, MatchesRegex("\\(gstwebrtcbin\\.c:[0-9]+\\): webrtcbin: <forwarding> .*\n"));
}

}  // namespace
