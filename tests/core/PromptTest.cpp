#include <gtest/gtest.h>

#include "core/Prompt.h"
#include "core/ScriptedPrompter.h"

namespace orvex {
namespace {

TEST(PromptTest, ScriptedPrompterRecordsAndAnswersInOrder) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    prompts.AnswerYes();
    prompts.AnswerCancel();
    prompts.AnswerText(QStringLiteral("Нова група"));
    prompts.AnswerCancel();
    prompts.AnswerText(QStringLiteral("/tmp/x.bkf"));

    ShowWarning(QStringLiteral("Увага"));
    EXPECT_TRUE(AskYesNo(QStringLiteral("Видалити?")));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Зберегти?")), Answer::Cancel);
    EXPECT_EQ(InputText(QStringLiteral("Нова група"), QStringLiteral("Назва:")),
              QStringLiteral("Нова група"));
    EXPECT_EQ(InputText(QStringLiteral("Захист"), QStringLiteral("Пароль")), std::nullopt);  // cancelled
    EXPECT_EQ(ChooseSaveFile(QStringLiteral("Архів")), QStringLiteral("/tmp/x.bkf"));

    EXPECT_EQ(prompts.Texts(), QStringList({"Увага", "Видалити?", "Зберегти?",
                                            "Нова група|Назва:", "Захист|Пароль", "Архів"}));
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning), QStringList({"Увага"}));
    EXPECT_EQ(prompts.Unexpected(), 0);
    EXPECT_EQ(prompts.Unused(), 0);
    InstallPrompter(nullptr);
}

TEST(PromptTest, UnscriptedQuestionsAreDeclinedAndCounted) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    EXPECT_FALSE(AskYesNo(QStringLiteral("Видалити?")));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Зберегти?")), Answer::Cancel);
    EXPECT_TRUE(ChooseFolder(QStringLiteral("Виберіть папку")).isEmpty());
    EXPECT_EQ(prompts.Unexpected(), 3);
    InstallPrompter(nullptr);

    // Without a prompter nothing is shown and nothing is agreed to.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Видалити?")));
    EXPECT_EQ(InputText(QStringLiteral("a"), QStringLiteral("b")), std::nullopt);
}

TEST(PromptTest, GuardedShowsAnErrorOnceAndOtherExceptionsPass) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    int runs = 0;
    EXPECT_TRUE(Guarded([&] { ++runs; }));
    EXPECT_FALSE(Guarded([&] {
        ++runs;
        throw DbError(QStringLiteral("no such table: pac"));
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Error), QStringList{"no such table: pac"});
    // Only the program's own errors are shown; anything else is a fault and is not hidden.
    EXPECT_THROW(Guarded([] { throw std::logic_error("fault"); }), std::logic_error);
    InstallPrompter(nullptr);
}

TEST(PromptTest, AnErrorIsShownAsTheUserShouldReadIt) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    Guarded([] { throw DbError("disk I/O error\nUPDATE pac SET pname='x'", "Диск недоступний."); });
    Guarded([] { throw Refusal("Ім`я пацієнта не може бути пустим !"); });
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[0].kind, ScriptedPrompter::Kind::Error);
    EXPECT_EQ(prompts.shown()[0].text, "Диск недоступний.");
    EXPECT_EQ(prompts.shown()[0].details, "disk I/O error\nUPDATE pac SET pname='x'");
    EXPECT_EQ(prompts.shown()[1].kind, ScriptedPrompter::Kind::Warning) << "a refusal is no failure";
    EXPECT_EQ(prompts.shown()[1].text, "Ім`я пацієнта не може бути пустим !");
    InstallPrompter(nullptr);
}

}  // namespace
}  // namespace orvex
