// The investor badge: a tap asks for a video, a watched one pays minutes of the income, and the
// badge then cools down, showing the time left and taking no tap until it is over.
#include "investor/investor_gift.h"

#include <gtest/gtest.h>

#include "extras_test_world.h"
#include "idle/idle_manager.h"
#include "ui/window_manager.h"

namespace {

using namespace extrastest;

struct InvestorScene : IdleWorld {
    investor::InvestorGift* gift = nullptr;
    engine::ui::Button* badge = nullptr;
    engine::ui::Text* text = nullptr;

    InvestorScene() {
        idle.moneyPerSecond = 1.5f;  // 9 a second
        idle.gameSpeed = 1.0f;
        object("IdleManager")->addComponent<idle::IdleManager>()->data = &idle;
        object("WindowManager")->addComponent<ui::WindowManager>()->data = &idle;
        badge = button("Investor");
        text = label("Label", badge->object());
        gift = badge->object()->addComponent<investor::InvestorGift>();
        gift->button = badge;
        gift->label = text;
        gift->incomeSeconds = 300.0;
        gift->minimumGift = 1000;
        gift->coolDownSeconds = 10.0;
        begin();
    }
};

TEST(InvestorGift, AWatchedVideoPaysMinutesOfIncomeThenTheBadgeCoolsDown) {
    TraceCapture trace;
    InvestorScene s;
    EXPECT_EQ(s.text->text, "投资人");
    EXPECT_TRUE(s.badge->interactable);
    EXPECT_EQ(s.gift->GiftAmount(), 2700);  // five minutes of 9 a second

    s.badge->click();  // no host here: the video is asked for, nothing is paid
    EXPECT_FALSE(s.badge->interactable);
    s.gift->OnVideoResult(false);  // skipped: nothing paid, offered again
    EXPECT_DOUBLE_EQ(s.idle.moneyAmountDouble, 0.0);
    EXPECT_TRUE(s.badge->interactable);
    EXPECT_EQ(s.text->text, "投资人");

    s.badge->click();
    s.gift->OnVideoResult(true);
    EXPECT_DOUBLE_EQ(s.idle.moneyAmountDouble, 2700.0);
    ASSERT_EQ(trace.named("investor_gift").size(), 1u);
    EXPECT_EQ(trace.named("investor_gift")[0]["amount"], 2700);
    EXPECT_FALSE(s.badge->interactable);
    EXPECT_EQ(s.text->text, "0:10");
    s.gift->OnVideoResult(true);  // a second answer pays nothing more
    s.gift->OfferGift();          // nor does a tap while it cools down
    EXPECT_DOUBLE_EQ(s.idle.moneyAmountDouble, 2700.0);

    s.frames(300);
    EXPECT_EQ(s.text->text, "0:05");
    s.frames(320);
    EXPECT_TRUE(s.badge->interactable);
    EXPECT_EQ(s.text->text, "投资人");
    s.idle.moneyPerSecond = 0.0f;  // without income the gift is the authored least
    EXPECT_EQ(s.gift->GiftAmount(), 1000);
}

}  // namespace
