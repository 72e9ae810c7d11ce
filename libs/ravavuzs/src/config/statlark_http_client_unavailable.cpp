// Stands in for the analytics HTTP client until the HTTPS client base exists
// in this build: every request fails at once, which the SDK reports as a failed
// transmission, exactly as when the service cannot be reached.
#include "vadiz/api/statlark/i_http_client.h"

#include <stdexcept>

namespace vadiz::api::statlark {

namespace {

class UnavailableHttpClient final : public IHttpClient {
public:
    void start() override {}
    boost::future<bool> login(std::string) override { return failed(); }
    boost::future<bool> loginBatch(std::vector<std::string>) override { return failed(); }
    boost::future<bool> customEvent(std::string, std::string, std::optional<std::map<std::string, std::string>>) override {
        return failed();
    }
    boost::future<bool> customEventBatch(std::vector<CustomEventRequest>) override { return failed(); }

private:
    static boost::future<bool> failed() {
        return boost::make_exceptional_future<bool>(std::runtime_error("Statlark HTTP client is not available"));
    }
};

}  // namespace

std::unique_ptr<IHttpClient> createHttpClient(const HTTPClientBaseConfig&, std::string_view, std::string_view) {
    return std::make_unique<UnavailableHttpClient>();
}

}  // namespace vadiz::api::statlark
