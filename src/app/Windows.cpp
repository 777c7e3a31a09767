/*
 * Creates and destroys the program's windows, each owned by a unique_ptr in Context::windows. The
 * connect and network windows are made apart by CreateConnectionWindows; CreateWindows builds the
 * rest in a fixed order, reporting each stage's caption to an optional callback such as
 * TSplashForm::SetStage. Clear resets them one by one in its own fixed order, DestroyWindows
 * follows it by detaching the current patient and clearing the logins, and EndProgram closes the
 * connect window before asking the application to quit.
 */
#include "app/Windows.h"

#include <QCoreApplication>
#include <QLabel>

#include "core/Context.h"
#include "app/TAboutForm.h"
#include "app/TConnectForm.h"
#include "app/TMainForm.h"
#include "app/TMainOptionsForm.h"
#include "network/TNetForm.h"
#include "patients/TAddUser.h"
#include "patients/TArchForm.h"
#include "patients/TDovForm.h"
#include "patients/TPlanForm.h"
#include "patients/Tnotesform.h"
#include "photos/TImageInfoForm.h"
#include "photos/TPhotosForm.h"
#include "photos/TResizeForm.h"
#include "photos/TVideoForm.h"
#include "patients/TKartForm.h"
#include "patients/TFindForm.h"
#include "patients/TKartFormulaForm.h"
#include "scheduling/TNaprForm.h"
#include "scheduling/TNewNagadForm.h"
#include "scheduling/TWeekForm.h"
#include "scheduling/TnagadForm.h"
#include "patients/TFormulaDForm.h"
#include "patients/TFormulaForm.h"
#include "templates/TDMenuEditForm.h"
#include "templates/TLMenuEditForm.h"
#include "templates/TMenuEditForm.h"
#include "templates/TSAMenuEditForm.h"
#include "reports/TF20DataForm.h"
#include "reports/Tf39Form.h"
#include "finance/TAccountForm.h"
#include "finance/TPayForm.h"
#include "users/TAuditForm.h"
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
    // The callback may be empty, in which case the stages are simply skipped.
    auto next = [&stage](const char* text) {
        if (stage) stage(QString::fromUtf8(text));
    };

    next("головне вікно...");
    w.main = std::make_unique<TMainForm>(ctx);
    w.login = std::make_unique<TLoginForm>(ctx);
    w.about = std::make_unique<TAboutForm>(ctx);
    w.video = std::make_unique<TVideoForm>(ctx);
    w.plan = std::make_unique<TPlanForm>(ctx);
    // The about window's version label is set here from VersionText, after its construction.
    w.about->ui.version->setText(VersionText());

    next("звіти...");
    w.nagad = std::make_unique<TnagadForm>(ctx);
    w.notes = std::make_unique<Tnotesform>(ctx);

    next("історії хворіб...");
    w.newNagad = std::make_unique<TNewNagadForm>(ctx);
    w.dov = std::make_unique<TDovForm>(ctx);
    w.report = std::make_unique<TReportForm>(ctx);
    w.setPeriod = std::make_unique<TSetPeriodForm>(ctx);

    next("історії хворіб...");
    w.history = std::make_unique<THistoryForm>(ctx);
    w.zvitEdit = std::make_unique<TZvitEditForm>(ctx);
    w.userCfg = std::make_unique<TUserCfgForm>(ctx);
    w.pass = std::make_unique<TPassForm>();

    next("менеджер груп...");
    w.arch = std::make_unique<TArchForm>(ctx);
    w.kart = std::make_unique<TKartForm>(ctx);

    next("фото зубів...");
    // Created once for the whole run; its showEvent, not its constructor, reloads the settings on
    // each opening.
    w.mainOptions = std::make_unique<TMainOptionsForm>(ctx);
    w.photos = std::make_unique<TPhotosForm>(ctx);
    w.resizeForm = std::make_unique<TResizeForm>(ctx);
    w.imageInfo = std::make_unique<TImageInfoForm>(ctx);
    w.docSel = std::make_unique<TDocSelForm>(ctx);
    w.addUser = std::make_unique<TAddUser>();
    w.kartFormula = std::make_unique<TKartFormulaForm>(ctx);
    w.formulaD = std::make_unique<TFormulaDForm>(ctx);
    w.formula = std::make_unique<TFormulaForm>(ctx);

    next("фін. облік...");
    w.account = std::make_unique<TAccountForm>(ctx);
    w.pay = std::make_unique<TPayForm>(ctx);
    next("меню...");
    w.find = std::make_unique<TFindForm>(ctx);
    w.week = std::make_unique<TWeekForm>(ctx);
    w.saMenuEdit = std::make_unique<TSAMenuEditForm>(ctx);
    w.dMenuEdit = std::make_unique<TDMenuEditForm>(ctx);
    w.lMenuEdit = std::make_unique<TLMenuEditForm>(ctx);
    w.menuEdit = std::make_unique<TMenuEditForm>(ctx);
    w.f39 = std::make_unique<Tf39Form>(ctx);
    next("направлення...");
    w.napr = std::make_unique<TNaprForm>(ctx);
    w.f20Data = std::make_unique<TF20DataForm>(ctx);
    w.audit = std::make_unique<TAuditForm>(ctx);
    next("завантаження ...");
}

Windows::Windows() = default;

// Destroying Windows therefore keeps Clear's order rather than the reverse of member declaration
// order.
Windows::~Windows() {
    Clear();
}

// Windows created later are mostly reset first, with main, net and connect last and connect the
// very last; resetting an already empty pointer does nothing, so Clear may run again from the
// destructor after DestroyWindows.
void Windows::Clear() {
    audit.reset();
    pay.reset();
    account.reset();
    zvitEdit.reset();
    history.reset();
    setPeriod.reset();
    report.reset();
    f20Data.reset();
    f39.reset();
    napr.reset();
    menuEdit.reset();
    lMenuEdit.reset();
    dMenuEdit.reset();
    saMenuEdit.reset();
    week.reset();
    find.reset();
    formula.reset();
    formulaD.reset();
    kartFormula.reset();
    addUser.reset();
    docSel.reset();
    imageInfo.reset();
    resizeForm.reset();
    photos.reset();
    mainOptions.reset();
    kart.reset();
    arch.reset();
    pass.reset();
    userCfg.reset();
    dov.reset();
    newNagad.reset();
    plan.reset();
    video.reset();
    notes.reset();
    nagad.reset();
    about.reset();
    login.reset();
    main.reset();
    net.reset();
    connect.reset();
}

void DestroyWindows(Context& ctx) {
    ctx.windows.Clear();
    // Done only after every window is gone.
    ctx.patient.Follow(nullptr);
    ctx.logins.Clear();  // the end: nobody is looked up any more
}

void EndProgram(Context& ctx) {
    // The connect window, when it exists, is rejected before the application's event loop is told
    // to exit.
    if (ctx.windows.connect) ctx.windows.connect->reject();
    QCoreApplication::quit();
}

}  // namespace orvex
