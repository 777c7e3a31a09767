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
#include "patients/TFormulaDForm.h"
#include "patients/TFormulaForm.h"
#include "templates/TDMenuEditForm.h"
#include "templates/TLMenuEditForm.h"
#include "templates/TMenuEditForm.h"
#include "templates/TSAMenuEditForm.h"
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

    next("історії хворіб...");
    w.userCfg = std::make_unique<TUserCfgForm>(ctx);
    w.pass = std::make_unique<TPassForm>();

    next("менеджер груп...");
    w.kart = std::make_unique<TKartForm>(ctx);

    next("фото зубів...");
    w.mainOptions = std::make_unique<TMainOptionsForm>(ctx);
    w.docSel = std::make_unique<TDocSelForm>(ctx);
    w.addUser = std::make_unique<TAddUser>();
    w.kartFormula = std::make_unique<TKartFormulaForm>(ctx);
    w.formulaD = std::make_unique<TFormulaDForm>(ctx);
    w.formula = std::make_unique<TFormulaForm>(ctx);

    next("фін. облік...");
    next("меню...");
    w.saMenuEdit = std::make_unique<TSAMenuEditForm>(ctx);
    w.dMenuEdit = std::make_unique<TDMenuEditForm>(ctx);
    w.lMenuEdit = std::make_unique<TLMenuEditForm>(ctx);
    w.menuEdit = std::make_unique<TMenuEditForm>(ctx);
    next("направлення...");
    next("завантаження ...");
}

Windows::Windows() = default;

Windows::~Windows() {
    Clear();
}

void Windows::Clear() {
    menuEdit.reset();
    lMenuEdit.reset();
    dMenuEdit.reset();
    saMenuEdit.reset();
    formula.reset();
    formulaD.reset();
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
