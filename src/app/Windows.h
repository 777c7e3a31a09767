#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace orvex {

class Context;
class TConnectForm;
class TNetForm;
class TMainForm;
class TLoginForm;
class TAboutForm;
class TUserCfgForm;
class TPassForm;
class TMainOptionsForm;
class TDocSelForm;
class TKartForm;
class TKartFormulaForm;
class TAddUser;
class TFindForm;
class TWeekForm;
class TnagadForm;
class TNewNagadForm;
class TNaprForm;
class TFormulaDForm;
class TFormulaForm;
class TSAMenuEditForm;
class TDMenuEditForm;
class TLMenuEditForm;
class TMenuEditForm;
class Tf39Form;
class TF20DataForm;
class TArchForm;
class TPlanForm;
class TDovForm;
class Tnotesform;
class TPhotosForm;
class TVideoForm;
class TResizeForm;
class TImageInfoForm;
class TReportForm;
class TSetPeriodForm;
class THistoryForm;
class TZvitEditForm;
class TAccountForm;
class TPayForm;
class TAuditForm;

// The single instance of every window, created once at start-up and kept until the program ends.
// Windows open each other only through here; a window not built yet is null. Shared state (the
// database, the user, the login list, the current patient, notifications) is in Context, never in
// another window.
struct Windows {
    Windows();
    ~Windows();  // destroys the windows in reverse order of creation
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    std::unique_ptr<TConnectForm> connect;
    std::unique_ptr<TNetForm> net;
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TLoginForm> login;
    std::unique_ptr<TAboutForm> about;
    std::unique_ptr<TUserCfgForm> userCfg;
    std::unique_ptr<TPassForm> pass;
    std::unique_ptr<TKartForm> kart;
    std::unique_ptr<TMainOptionsForm> mainOptions;
    std::unique_ptr<TDocSelForm> docSel;
    std::unique_ptr<TAddUser> addUser;
    std::unique_ptr<TKartFormulaForm> kartFormula;
    std::unique_ptr<TnagadForm> nagad;
    std::unique_ptr<TNewNagadForm> newNagad;
    std::unique_ptr<TFindForm> find;
    std::unique_ptr<TWeekForm> week;
    std::unique_ptr<TNaprForm> napr;
    std::unique_ptr<TFormulaDForm> formulaD;
    std::unique_ptr<TFormulaForm> formula;
    std::unique_ptr<TSAMenuEditForm> saMenuEdit;
    std::unique_ptr<TDMenuEditForm> dMenuEdit;
    std::unique_ptr<TLMenuEditForm> lMenuEdit;
    std::unique_ptr<TMenuEditForm> menuEdit;
    std::unique_ptr<Tf39Form> f39;
    std::unique_ptr<TF20DataForm> f20Data;
    std::unique_ptr<TVideoForm> video;
    std::unique_ptr<TPlanForm> plan;
    std::unique_ptr<Tnotesform> notes;
    std::unique_ptr<TDovForm> dov;
    std::unique_ptr<TArchForm> arch;
    std::unique_ptr<TPhotosForm> photos;
    std::unique_ptr<TResizeForm> resizeForm;
    std::unique_ptr<TImageInfoForm> imageInfo;
    std::unique_ptr<TReportForm> report;
    std::unique_ptr<TSetPeriodForm> setPeriod;
    std::unique_ptr<THistoryForm> history;
    std::unique_ptr<TZvitEditForm> zvitEdit;
    std::unique_ptr<TAccountForm> account;
    std::unique_ptr<TPayForm> pay;
    std::unique_ptr<TAuditForm> audit;

    // Destroys every window: dialogs first, the main and connection windows last.
    void Clear();
};

// Creates the connection and network settings windows; creating the connection window makes the
// day's backup and opens the database.
void CreateConnectionWindows(Context& ctx);

// Creates every other window in start-up order, reporting each stage ("звіти...", …) so the splash
// can show it.
void CreateWindows(Context& ctx, const std::function<void(const QString& stage)>& stage = {});

// Deletes every window (the program's end, and tests).
void DestroyWindows(Context& ctx);

// Ends the program: closes the connection window, which leaves the event loop.
void EndProgram(Context& ctx);

}  // namespace orvex
