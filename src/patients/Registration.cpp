/*
 * Registers, finds, transfers and deletes patients with statements run straight on the database,
 * showing warnings and questions through the prompt functions. AddPatient and FindPatientByName
 * trim the typed name the same way and match it with LIKE patterns in which percent and underscore
 * are escaped. The transfer functions resolve a doctor's name to a uid with DoctorNumber and
 * rewrite pac and napr. DeletePatientData clears the tables that refer to a patient, report items
 * first, since they are found through the visits.
 */
#include "patients/Registration.h"

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/LoginList.h"
#include "core/Prompt.h"
#include "core/db/Collation.h"
#include "core/db/Database.h"

namespace orvex {
namespace {

// Only trailing characters up to the blank (blank, tab, line breaks and other control codes) are
// cut; leading ones stay: "Іван \t" gives "Іван".
QString TrimmedRight(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= u' ') --end;
    return text.left(end);
}

// The name as a LIKE pattern followed by `suffix`. A typed "%" or "_" is a character of the name,
// not a wildcard: unescaped, a name like "%" would match every patient.
QString LikePattern(const QString& name, const QString& suffix) {
    // The suffix is appended after escaping, so a suffix of "%" stays a wildcard while a typed "%"
    // in the name does not.
    if (!name.contains(u'%') && !name.contains(u'_')) return SqlText(name + suffix);
    QString escaped = name;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return SqlText(escaped + suffix) + QStringLiteral(" ESCAPE \"\\\"");
}

// The users.uid of a doctor by name; 0 when there is none.
int DoctorNumber(Database& db, const QString& doctorName) {
    // With several users of the same name the first row's uid is taken.
    const Rows rows = db.Query(QStringLiteral("SELECT [users].[uid] FROM [users] WHERE [users].[uname]=") +
                               SqlText(doctorName));
    return rows.Count() > 0 ? rows.Value(0, 0).toInt() : 0;
}

void CannotTransfer() {
    ShowWarning(QStringLiteral("Не можу перемістити пацієнта !"));
}

}  // namespace

// Steps in order: trim, refuse an empty name, refuse a name LIKE an existing card, choose the
// doctor, take the card number from opt.cn, insert, bump the counter. Any DbError from the
// duplicate check on through the insert is shown and yields nothing.
std::optional<int> AddPatient(Database& db, const QString& typedName, const CurrentUser& user, int arch,
                              const std::function<std::optional<int>()>& chooseDoctor, const QDate& today) {
    const QString name = TrimmedRight(typedName);
    // Checked before the duplicate search and the doctor choice: an empty name is refused for what
    // it is, whatever unnamed cards the file may hold, and nobody is asked for a doctor in vain.
    if (name.isEmpty()) {
        ShowWarning(QStringLiteral("Ім`я пацієнта не може бути пустим !"));
        return std::nullopt;
    }
    try {
        const Rows same = db.Query(QStringLiteral("SELECT [pac].[pid] FROM [pac] WHERE [pac].[pname] LIKE ") +
                                   LikePattern(name, QString()));
        if (same.Count() > 0) {
            ShowWarning(QStringLiteral("Пацієнт з подібним ім`ям уже існує !"));
            return std::nullopt;
        }
        int doctor = user.number;
        // Users with the right to all doctors and users numbered below 1 choose the doctor; a
        // missing callback counts as a cancelled choice.
        if (user.rights.allreg || user.number < 1) {
            const std::optional<int> chosen = chooseDoctor ? chooseDoctor() : std::nullopt;
            if (!chosen) return std::nullopt;
            doctor = *chosen;
        }
        // Only real users own patients (the administrator is -1, nobody is 0).
        if (doctor < 1) {
            ShowWarning(QStringLiteral("Не можу знайти користувача!"));
            return std::nullopt;
        }
        // The card gets the counter's current value: with cn = 57 the patient is number 57 and
        // opt.cn becomes 58 afterwards.
        const int pid = db.Query(QStringLiteral("SELECT cn FROM opt")).Value(0, QStringLiteral("cn")).toInt();
        db.Exec(QStringLiteral("INSERT INTO pac(pid,pname,uid,regdat,arch) VALUES(") + QString::number(pid) +
                u',' + SqlText(name) + u',' + QString::number(doctor) + u',' + SqlDate(today) + u',' +
                QString::number(arch) + u')');
        // Separate try: a failed increment is shown, but the inserted card's number is still
        // returned.
        try {
            db.Exec(QStringLiteral("UPDATE opt SET cn=cn+1"));
        } catch (const DbError& e) {
            // The card exists; only the counter lags, which the next insert reports.
            ShowError(e);
        }
        return pid;
    } catch (const DbError& e) {
        ShowError(e);
        return std::nullopt;
    }
}

// Two passes over the same rows: first an exact match with letter case ignored, taken without
// asking; then each prefix match offered in row order.
FoundPatient FindPatientByName(Database& db, const QString& typedName) {
    // Trimmed like a new card's name, so a name just registered from the same text is found.
    const QString name = TrimmedRight(typedName);
    // An empty prefix would offer every patient of the surgery in turn.
    if (name.isEmpty()) return {};
    const Rows rows =
        db.Query(QStringLiteral(
                     "SELECT [pac].[pid], [pac].[uid], [pac].[pname] FROM [pac] WHERE [pac].[pname] LIKE ") +
                 LikePattern(name, QStringLiteral("%")));
    const auto take = [&rows](int r) {
        return FoundPatient{true, rows.Value(r, 0).toInt(), rows.Value(r, 1).toInt()};
    };
    // Example: typed "Ко" with "Коваль" and "Козак" has no exact match, so the second pass asks
    // about "Коваль" as 1 of 2, then "Козак".
    for (int r = 0; r < rows.Count(); ++r)
        if (CompareNoCase(rows.Value(r, 2).toString(), name) == 0) return take(r);

    for (int r = 0; r < rows.Count(); ++r) {
        const QString offer = QStringLiteral("Якщо Ви маєте на увазі пацієнта \"") +
                              rows.Value(r, 2).toString() +
                              QStringLiteral("\" натисніть ТАК, інакше натисніть НІ.");
        const QString question =
            rows.Count() == 1
                ? offer
                : QStringLiteral("Ім`я пацієнта, яке Ви ввели співпадає з ім`ям %1 пац.\n\r%2. ")
                          .arg(rows.Count())
                          .arg(r + 1) +
                      offer;
        // Yes takes the row, No moves to the next, Cancel stops with cancelled set; answering No
        // to every row returns not found without cancelled.
        switch (AskYesNoCancel(question)) {
            case Answer::Yes:
                return take(r);
            case Answer::No:
                continue;
            case Answer::Cancel:
                return FoundPatient{false, 0, 0, true};
        }
    }
    return {};
}

// Position 0 of the login list is skipped; the others are kept unless their user number is
// currentDoctor.
QStringList TransferTargets(const LoginList& list, int currentDoctor) {
    QStringList targets;
    for (int position = 1; position < list.Count(); ++position)
        if (list.UserNumberAt(position) != currentDoctor) targets.append(list.NameAt(position));
    return targets;
}

bool TransferPatient(Database& db, int pid, const QString& doctorName) {
    // A negative pid short-circuits to uid 0, so no query runs and the same refusal is shown as
    // for an unknown doctor.
    const int uid = pid < 0 ? 0 : DoctorNumber(db, doctorName);
    if (uid <= 0) {
        CannotTransfer();
        return false;
    }
    const QString to = QString::number(uid);
    const QString patient = QString::number(pid);
    db.Exec(QStringLiteral("UPDATE pac SET pac.uid=") + to + QStringLiteral(" WHERE pac.pid=") + patient);
    // Asked after the patient has moved; answering No leaves the appointments with their old
    // doctor.
    if (AskYesNo(QStringLiteral("Переназначити усі направлення пацієнта на лікаря %1 ?").arg(doctorName)))
        db.Exec(QStringLiteral("UPDATE napr SET napr.ndid=") + to + QStringLiteral(" WHERE napr.npid=") +
                patient);
    return true;
}

// Unlike TransferPatient, nothing is asked: patients and appointments of oldUid both move.
bool TransferAllPatients(Database& db, int oldUid, const QString& doctorName) {
    const int uid = DoctorNumber(db, doctorName);
    if (uid <= 0) {
        CannotTransfer();
        return false;
    }
    const QString to = QString::number(uid);
    const QString from = QString::number(oldUid);
    db.Exec(QStringLiteral("UPDATE pac SET pac.uid=") + to + QStringLiteral(" WHERE pac.uid=") + from);
    db.Exec(QStringLiteral("UPDATE napr SET napr.ndid=") + to + QStringLiteral(" WHERE napr.ndid=") + from);
    return true;
}

bool ConfirmPatientDeletion(const QString& name) {
    return AskYesNo(QStringLiteral("Ви дійсно бажаєте видалити усі дані про пацієнта \"") + name +
                    QStringLiteral("\" ?"));
}

void DeletePatientData(Database& db, int pid) {
    const QString patient = QString::number(pid);
    // Report items are found through the patient's visits, so they must go before the visits are
    // deleted.
    const Rows items =
        db.Query(QStringLiteral("SELECT zvit.zid FROM zvit, vidv WHERE (zvit.vid=vidv.vid) AND (vidv.pid=") +
                 patient + u')');
    // Each item is deleted by its zid, one statement per row.
    for (int r = 0; r < items.Count(); ++r)
        db.Exec(QStringLiteral("DELETE FROM zvit WHERE zvit.zid=") + items.Value(r, 0).toString());
    db.Exec(QStringLiteral("DELETE FROM vidv WHERE vidv.pid=") + patient);
    db.Exec(QStringLiteral("DELETE FROM photos WHERE photos.pid=") + patient);
    db.Exec(QStringLiteral("DELETE FROM payments WHERE payments.pid=") + patient);
    db.Exec(QStringLiteral("DELETE FROM napr WHERE napr.npid=") + patient);
}

}  // namespace orvex
