/*
 * Checks that buying a tip opens the configured page only after the address has been checked and
 * the gate has been passed. A missing or non-https address fails before the gate is asked, and a
 * refusal fails without opening anything. The buyer gets the product name on success or an error
 * that maps to a LinkOutFailure, never both.
 */
#include "engagement/parents/TipPurchase.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/engagement/rateapp/EngagementFakes.h"

namespace td::testing {
namespace {

constexpr const char* TipPage = "https://tips.example/tumbledew";

TEST(TipPagePurchaseServiceTest, BuyingOpensTheTipPageBehindTheGateAndYieldsTheProduct) {
    struct Case {
        const char* name;
        std::string url;
        std::optional<bool> gateAnswer;  // nullopt: not even asked
        std::optional<LinkOutFailure> failure;
    };
    const Case cases[] = {
        {"no tip page configured", "", std::nullopt, LinkOutFailure::NoUrl},
        {"not https", "http://tips.example", std::nullopt, LinkOutFailure::NotHttps},
        {"gate refused", TipPage, false, LinkOutFailure::GateRefused},
        {"gate passed", TipPage, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGate gate;
        FakeUrlOpener opener;
        TipPagePurchaseService tips(c.url, gate.Asker(), opener.Function());
        std::vector<std::string> bought;
        std::optional<LinkOutFailure> failure;
        // The subscription is kept in a variable so that it is still alive when the gate answers
        // below.
        auto purchase = tips.Buy("cake").Subscribe([&](const std::string& product) { bought.push_back(product); },
                                                   [&](std::exception_ptr e) { failure = LinkOutFailureOf(e); });
        // The conversion tests whether an answer exists, not its value: a refusal still counts as
        // one question asked.
        EXPECT_EQ(gate.asks, c.gateAnswer ? 1 : 0);
        if (c.gateAnswer) gate.Answer(*c.gateAnswer);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(bought, c.failure ? std::vector<std::string>{} : std::vector<std::string>{"cake"});
        EXPECT_EQ(opener.opened, c.failure ? std::vector<std::string>{} : std::vector<std::string>{TipPage});
    }
}

}  // namespace
}  // namespace td::testing
