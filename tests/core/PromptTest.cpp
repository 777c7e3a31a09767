/*
 * Tests the prompt layer through a ScriptedPrompter: once InstallPrompter hands it over, every
 * warning, question and input call is recorded in it and answered from its queue of scripted
 * answers. Guarded runs an action and turns a thrown error into one shown message, with a headline
 * as the text when one is given. RefuseWhileLinkDown warns only when told the link is down. Each
 * test installs a prompter that lives on its stack and uninstalls it with
 * InstallPrompter(nullptr), so later tests start with no prompter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "core/Prompt.h"
#include "core/ScriptedPrompter.h"
#include "core/ServerLink.h"

namespace orvex {
namespace {

TEST(PromptTest, ScriptedPrompterRecordsAndAnswersInOrder) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    // Answers are taken in queue order by the questions below. ShowWarning takes none, so five
    // answers serve five questions.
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

    // A two-part prompt is recorded as its title and its text joined by "|". Texts with no kind
    // lists every prompt in the order it was shown.
    EXPECT_EQ(prompts.Texts(), QStringList({"Увага", "Видалити?", "Зберегти?",
                                            "Нова група|Назва:", "Захист|Пароль", "Архів"}));
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning), QStringList({"Увага"}));
    // Unexpected counts questions that found no scripted answer, and Unused counts answers left in
    // the queue. Both being zero shows that the script and the calls matched one to one.
    EXPECT_EQ(prompts.Unexpected(), 0);
    EXPECT_EQ(prompts.Unused(), 0);
    InstallPrompter(nullptr);
}

TEST(PromptTest, ActionWithAHeadlineShowsItsErrorsUnderIt) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    const QString headline = QStringLiteral("Резервну копію не створено");
    // A case whose details is nullptr expects Guarded to return true and show nothing. Every other
    // case expects one Error whose details are exactly that text.
    const struct {
        std::function<void()> action;
        const char* details;  // nullptr: the action runs through
    } cases[] = {
        {[] {}, nullptr},
        {[] { throw FileError(QStringLiteral("disk full")); }, "disk full"},
        {[] { throw DbError(QStringLiteral("database is locked"), QStringLiteral("База зайнята")); },
         "База зайнята\ndatabase is locked"},
        {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
    };
    // A DbError with two texts shows its second (user) text first and its first text after a
    // newline. std::bad_alloc is caught here and shown by its what() text, while std::logic_error
    // escapes Guarded in the test further down.
    for (const auto& c : cases) {
        // Clears the recorded prompts so that each case checks only what its own action showed.
        prompts.Clear();
        EXPECT_EQ(Guarded(headline, c.action), c.details == nullptr);
        if (!c.details) {
            EXPECT_TRUE(prompts.shown().isEmpty());
            continue;
        }
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_EQ(prompts.shown()[0].kind, ScriptedPrompter::Kind::Error);
        EXPECT_EQ(prompts.shown()[0].text, headline);
        EXPECT_EQ(prompts.shown()[0].details, QString::fromUtf8(c.details));
    }
    InstallPrompter(nullptr);
}

TEST(PromptTest, ChangesAreRefusedOnlyWhileTheServerLinkIsDown) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    // Returns false with no prompt when the link is up. When it is down it warns and returns true,
    // so a caller can stop before it changes anything.
    EXPECT_FALSE(RefuseWhileLinkDown(false));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(RefuseWhileLinkDown(true));
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Warning),
              QStringList{"Не можна змінювати дані, оскільки відсутній зв`язок із сервером."});
    InstallPrompter(nullptr);
}

TEST(PromptTest, UnscriptedQuestionsAreDeclinedAndCounted) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    // With no script, a yes/no question declines, a three-way question answers Cancel and the
    // folder chooser returns an empty path. Each of the three counts once in Unexpected.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Видалити?")));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("Зберегти?")), Answer::Cancel);
    EXPECT_TRUE(ChooseFolder(QStringLiteral("Виберіть папку")).isEmpty());
    EXPECT_EQ(prompts.Unexpected(), 3);
    InstallPrompter(nullptr);

    // Without a prompter nothing is shown and nothing is agreed to.
    EXPECT_FALSE(AskYesNo(QStringLiteral("Видалити?")));
    // A text input with no prompter returns nullopt, as a cancelled input does.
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
    // Without a headline, the error's own message is the shown text.
    EXPECT_EQ(prompts.Texts(ScriptedPrompter::Kind::Error), QStringList{"no such table: pac"});
    // Only the program's own errors are shown; anything else is a fault and is not hidden.
    EXPECT_THROW(Guarded([] { throw std::logic_error("fault"); }), std::logic_error);
    InstallPrompter(nullptr);
}

TEST(PromptTest, AnErrorIsShownAsTheUserShouldReadIt) {
    ScriptedPrompter prompts;
    InstallPrompter(&prompts);
    // The second argument is what the user reads; the first, the technical text, goes into
    // details.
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
