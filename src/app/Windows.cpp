#include "app/Windows.h"

#include <QCoreApplication>
#include <QLabel>

#include "core/Context.h"
#include "core/TAboutForm.h"
#include "core/TConnectForm.h"
#include "core/TMainForm.h"
#include "core/TMainOptionsForm.h"
#include "network/TNetForm.h"
#include "patients/TAddUser.h"
#include "patients/TKartForm.h"
#include "patients/TKartFormulaForm.h"
#include "finance/TAccountForm.h"
#include "finance/TPayForm.h"
#include "reports/THistoryForm.h"
#include "reports/TReportForm.h"
#include "reports/TSetPeriodForm.h"
#include "reports/TZvitEditForm.h"
#include "users/TDocSelForm.h"
#include "users/TLoginForm.h"
#include "users/TPassForm.h"
#include "users/TUserCfgForm.h"

namespace orvex {

void CreateConnectionWindows(Context& ctx) {
    Windows& w = ctx.windows;
    w.connect = std::make_unique<TConnectForm>(ctx);
    w.net = std::make_unique<TNetForm>(ctx);
}

void CreateWindows(Context& ctx, const std::function<void(const QString&)>& stage) {
    Windows& w = ctx.windows;
    auto next = [&stage](const char* text) {
        if (stage) stage(QString::fromUtf8(text));
    };

    next("головне вікно...");
    w.main = std::make_unique<TMainForm>(ctx);
    w.login = std::make_unique<TLoginForm>(ctx);
    w.about = std::make_unique<TAboutForm>(ctx);
    w.about->ui.version->setText(VersionText());

    next("звіти...");
    w.report = std::make_unique<TReportForm>(ctx);
    w.setPeriod = std::make_unique<TSetPeriodForm>(ctx);

    next("історії хворіб...");
    w.history = std::make_unique<THistoryForm>(ctx);
    w.zvitEdit = std::make_unique<TZvitEditForm>(ctx);
    w.userCfg = std::make_unique<TUserCfgForm>(ctx);
    w.pass = std::make_unique<TPassForm>();

    next("менеджер груп...");
    w.kart = std::make_unique<TKartForm>(ctx);

    next("фото зубів...");
    w.mainOptions = std::make_unique<TMainOptionsForm>(ctx);
    w.docSel = std::make_unique<TDocSelForm>(ctx);
    w.addUser = std::make_unique<TAddUser>();
    w.kartFormula = std::make_unique<TKartFormulaForm>(ctx);

    next("фін. облік...");
    w.account = std::make_unique<TAccountForm>(ctx);
    w.pay = std::make_unique<TPayForm>(ctx);
    next("меню...");
    next("направлення...");
    next("завантаження ...");
}

Windows::Windows() = default;

Windows::~Windows() {
    Clear();
}

void Windows::Clear() {
    pay.reset();
    account.reset();
    zvitEdit.reset();
    history.reset();
    setPeriod.reset();
    report.reset();
    kartFormula.reset();
    addUser.reset();
    docSel.reset();
    mainOptions.reset();
    kart.reset();
    pass.reset();
    userCfg.reset();
    about.reset();
    login.reset();
    main.reset();
    net.reset();
    connect.reset();
}

void DestroyWindows(Context& ctx) {
    ctx.windows.Clear();
    ctx.patient.Follow(nullptr);
    ctx.logins.Clear();  // the end: nobody is looked up any more
}

void EndProgram(Context& ctx) {
    if (ctx.windows.connect) ctx.windows.connect->reject();
    QCoreApplication::quit();
}

}  // namespace orvex
