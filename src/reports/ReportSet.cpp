/*
 * Holds one report engine and every data connection its reports read, all registered with the
 * engine when the set is built. Each print fills its connections with rows handed over by the
 * caller, a grid, or an SQL statement. Some prints also run the same statement themselves to
 * derive parameter values such as totals. Each then calls Run, which opens the project, selects
 * the report, replaces the parameters, executes and closes, and passes any error on to the caller.
 */
#include "reports/ReportSet.h"

#include "core/Fmt.h"
#include "core/Paths.h"
#include "core/PracticeSettings.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"
#include "patients/Formula.h"
#include "reports/CodeBoxes.h"
#include "reports/Journal037.h"
#include "reports/ReportQueries.h"

namespace orvex {
namespace {

// Turns a UTF-8 literal, such as the Cyrillic sex texts, into a QString.
QString Str(const char* text) {
    return QString::fromUtf8(text);
}

// Adds the column over all rows, skipping NULLs, converting each double through Money; an unknown
// column or no rows leaves the default-constructed Money.
Money SumOf(const Rows& rows, const QString& column) {
    Money total;
    const int c = rows.ColumnIndex(column);
    for (int r = 0; c >= 0 && r < rows.Count(); ++r)
        if (!rows.IsNull(r, c)) total += Money::fromDouble(rows.Value(r, c).toDouble());
    return total;
}

// Reads only the first row; no rows, an unknown column or NULL give an empty string.
QString TextOf(const Rows& rows, const QString& column) {
    const int c = rows.ColumnIndex(column);
    return rows.Count() == 0 || c < 0 || rows.IsNull(0, c) ? QString() : rows.Value(0, c).toString();
}

// Dates are stored as numbers and turned into dd.MM.yyyy text through DateOfNumber; the same empty
// cases as TextOf give an empty string.
QString DateOf(const Rows& rows, const QString& column) {
    const int c = rows.ColumnIndex(column);
    if (rows.Count() == 0 || c < 0 || rows.IsNull(0, c)) return {};
    return DateOfNumber(rows.Value(0, c).toDouble()).toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

// The audit and pay-list connections get no database: they print rows the caller hands over. The
// query connections get it to run their statements.
ReportSet::ReportSet(Database& db)
    : m_db(db),
      m_audit(QStringLiteral("AuditConnection")),
      m_payList(QStringLiteral("PayListConnection")),
      m_pacList(QStringLiteral("PacListConnection"), db),
      m_vidv(QStringLiteral("VidvConnection"), db),
      m_plan(QStringLiteral("PlanConnection"), db),
      m_fin(QStringLiteral("FinConnection"), db),
      m_lik(QStringLiteral("LikConnection"), db),
      m_form037(db),
      m_users(QStringLiteral("UsersConnection"), db),
      m_payments(QStringLiteral("PaymentsConnection"), db),
      m_work(QStringLiteral("WorkConnection"), db) {
    m_engine.SetProjectFile(ReportProjectPath());
    m_payments.SetMoneyColumns({QStringLiteral("psum"), QStringLiteral("zn")});
    m_work.SetMoneyColumns({QStringLiteral("vsum")});
    m_vidv.SetMoneyColumns({QStringLiteral("sum")});
    // Each connection is added to the engine here, once; the prints only reload their contents.
    for (DataConnection* c : std::initializer_list<DataConnection*>{
             &m_day, &m_week, &m_nagad, &m_audit, &m_payList, &m_pacList, &m_vidv, &m_plan, &m_vQuery, &m_s,
             &m_a, &m_d, &m_l, &m_fin, &m_lik, &m_form037, &m_users, &m_payments, &m_work})
        m_engine.AddConnection(c);
}

void ReportSet::Run(const QString& report, const QList<std::pair<QString, QString>>& parameters) {
    // The project folder may have been moved with the program folder since the last print.
    if (!m_engine.IsOpen()) m_engine.SetProjectFile(ReportProjectPath());
    // From Open on, the engine is closed on both paths: after Execute, and when any step throws,
    // before the exception is rethrown.
    m_engine.Open();
    try {
        m_engine.SelectReport(report);
        // Clearing first keeps values from the previous print out of this one, such as an optional
        // Doc or fordat that this report does not set.
        m_engine.ClearParameters();
        for (const auto& [name, value] : parameters) m_engine.SetParameter(name, value);
        if (report == u"Card2") {
            // The sheet's printed frame: white in add-on mode, where it is already on the paper.
            const bool addOn = m_vQuery.options().addOn;
            for (const char* object : {"Text1", "Text2", "Text3", "Rectangle1", "HLine2", "VLine1"})
                m_engine.SetObjectColour(QString::fromLatin1(object),
                                         QString::fromLatin1(addOn ? kWhite : kBlack));
        }
        m_engine.Execute();
    } catch (...) {
        m_engine.Close();
        throw;
    }
    m_engine.Close();
}

void ReportSet::PrintDayList(const QList<DayGridRow>& rows, int currentUser, const QString& doc,
                             const QDate& day) {
    m_day.SetGrid(rows, currentUser);
    Run(QStringLiteral("DayPrint"), {{QStringLiteral("doc"), doc}, {QStringLiteral("ond"), LongDate(day)}});
}

void ReportSet::PrintWeek(const QList<WeekGridRow>& rows, int doctor, const QString& doc,
                          const QStringList& headings, const QDateTime& now) {
    m_week.SetGrid(rows, doctor);
    QList<std::pair<QString, QString>> parameters{
        {QStringLiteral("Date"),
         LongDate(now.date()) + u' ' + now.time().toString(QStringLiteral("H:mm:ss"))},
        {QStringLiteral("Doc"), doc}};
    // Always seven d and w pairs: d1..d7 carry the date headings and w1..w7 the weekday names;
    // QList::value yields an empty string when fewer than seven headings are given.
    for (int d = 0; d < 7; ++d) {
        parameters.append({QStringLiteral("d%1").arg(d + 1), headings.value(d)});
        parameters.append({QStringLiteral("w%1").arg(d + 1), WeekDayNames().value(d)});
    }
    Run(QStringLiteral("Week"), parameters);
}

void ReportSet::PrintReminders(const Rows& reminders, const QString& doc, const QDate& day,
                               const QDate& today) {
    m_nagad.SetRows(reminders);
    Run(QStringLiteral("nagadReport"), {{QStringLiteral("Doc"), doc},
                                        {QStringLiteral("Dat"), LongDate(day)},
                                        {QStringLiteral("PrintDate"), LongDate(today)}});
}

void ReportSet::PrintAudit(const Rows& lines, const QString& heading, const QDate& today) {
    m_audit.SetRows(lines);
    Run(QStringLiteral("Audit"),
        {{QStringLiteral("Heading"), heading}, {QStringLiteral("PrintDate"), LongDate(today)}});
}

void ReportSet::PrintPayList(const Rows& payments, const QString& pname, const QDate& today) {
    m_payList.SetRows(payments);
    // The totals are summed from the same rows the report lists, so they match the printed
    // payments.
    Run(QStringLiteral("PayList"),
        {{QStringLiteral("pname"), pname},
         {QStringLiteral("Printed"), LongDate(today)},
         {QStringLiteral("TotalPaid"), MoneyTextUah(SumOf(payments, QStringLiteral("pcnt")))},
         {QStringLiteral("TotalDiscount"), MoneyTextUah(SumOf(payments, QStringLiteral("znyzhka")))}});
}

void ReportSet::PrintCard(int pid) {
    // The report reads the patient through the pac-list connection, and the same statement is run
    // here once more to fill the parameters.
    m_pacList.SetSql(PatientCardSql(pid));
    const Rows patient = m_db.Query(PatientCardSql(pid));
    const PracticeSettings practice = PracticeSettings::Read();
    QList<std::pair<QString, QString>> parameters;
    // Each decoded tooth mark becomes a parameter named after its position, e.g. a mark at
    // position 5 becomes z5 with its code.
    for (const ToothMark& mark : DecodeFormula(TextOf(patient, QStringLiteral("formula"))))
        parameters.append({QStringLiteral("z%1").arg(mark.position), mark.code});
    parameters.append({QStringLiteral("legend"), StatusLegend()});
    const QString fordat = ExaminationDateForReport(DateOf(patient, QStringLiteral("fordat")));
    // fordat is set only when ExaminationDateForReport returns text; otherwise the parameter stays
    // unset.
    if (!fordat.isEmpty()) parameters.append({QStringLiteral("fordat"), fordat});
    const QString sex = TextOf(patient, QStringLiteral("sex"));
    // An empty sex or "0" sets neither parameter; "1" gives the first text, and every other value
    // gives the second.
    if (!sex.isEmpty() && sex != u"0") {
        parameters.append({QStringLiteral("sex"), sex});
        parameters.append({QStringLiteral("sexText"), sex == u"1" ? Str("чоловіча") : Str("жіноча")});
    }
    const QString regdat = DateOf(patient, QStringLiteral("regdat"));
    // Only the third dot-separated field of dd.MM.yyyy, the year, is passed; an empty regdat gives
    // an empty string.
    parameters.append({QStringLiteral("regdat"), regdat.section(u'.', 2)});
    parameters.append({QStringLiteral("Zaklad"), practice.zaklad});
    parameters.append({QStringLiteral("ZKPO"), FormatCodeBoxes(practice.zkpo)});
    Run(QStringLiteral("Card"), parameters);
}

void ReportSet::PrintCardSheet(int pid, const QDate& today) {
    m_vidv.SetSql(VidvQuerySql(pid));
    m_plan.SetSql(PlanQuerySql(pid));
    // Patient fields come from a direct query, while visits and plan rows are read by the report
    // through the vidv and plan connections.
    const Rows patient = m_db.Query(PatientCardSql(pid));
    const QString sex = TextOf(patient, QStringLiteral("sex"));
    const int birthColumn = patient.ColumnIndex(QStringLiteral("birth"));
    // A missing patient or a NULL birth gives an invalid QDate, which is passed to WholeYears
    // unchanged.
    const QDate birth = patient.Count() == 0 || patient.IsNull(0, birthColumn)
                            ? QDate()
                            : DateOfNumber(patient.Value(0, birthColumn).toDouble());
    Run(QStringLiteral("CardA"),
        {{QStringLiteral("PIB"), TextOf(patient, QStringLiteral("pname"))},
         {QStringLiteral("birth"), DateOf(patient, QStringLiteral("birth"))},
         {QStringLiteral("adress"), TextOf(patient, QStringLiteral("adres"))},
         {QStringLiteral("tel"), TextOf(patient, QStringLiteral("tel"))},
         {QStringLiteral("zubstate"), TextOf(patient, QStringLiteral("zubstate"))},
         {QStringLiteral("zahvorlast"), TextOf(patient, QStringLiteral("zahvorlast"))},
         {QStringLiteral("regdate"), DateOf(patient, QStringLiteral("regdat"))},
         {QStringLiteral("pid"), QString::number(pid)},
         {QStringLiteral("posada"), TextOf(patient, QStringLiteral("posada"))},
         {QStringLiteral("age"), WholeYears(birth, today)},
         {QStringLiteral("sex"), sex == u"1"   ? Str("Ч")
                                 : sex == u"2" ? Str("Ж")
                                               : QString()},
         {QStringLiteral("doctor"), TextOf(patient, QStringLiteral("uname"))}});
}

void ReportSet::PrintHistory(int pid, const HistoryOptions& options) {
    // Visits are queried once and given, with the same options, to all five history connections,
    // so the main list and its sections start from the same rows.
    const Rows visits = m_db.Query(VidvQuerySql(pid));
    const Rows patient = m_db.Query(PatientCardSql(pid));
    for (VQueryConnection* c : std::initializer_list<VQueryConnection*>{&m_vQuery, &m_s, &m_a, &m_d, &m_l})
        c->SetVisits(visits, options);
    // Each section connection is linked to vQueryConnection by vid before the report runs.
    for (const char* section : {"SConnection", "AConnection", "DConnection", "LConnection"})
        m_engine.LinkDetail(QStringLiteral("vQueryConnection"), QString::fromLatin1(section),
                            QStringLiteral("vid"));
    Run(QStringLiteral("Card2"), {{QStringLiteral("pname"), TextOf(patient, QStringLiteral("pname"))},
                                  {QStringLiteral("pid"), QString::number(pid)}});
}

void ReportSet::PrintFinancial(const ReportRequest& r) {
    // The statement is built once and used both by the report's connection and for the totals, so
    // the printed rows and totals cover the same payments.
    const QString sql = FinQuerySql(r.start, r.end, r.doctor);
    m_fin.SetSql(sql);
    const Rows rows = m_db.Query(sql);
    Run(QStringLiteral("Fin"),
        {{QStringLiteral("Doc"), r.doctorText},
         {QStringLiteral("FromD"), LongDate(r.start)},
         {QStringLiteral("ToD"), LongDate(r.end)},
         {QStringLiteral("TotalPaid"), MoneyTextUah(SumOf(rows, QStringLiteral("pcnt")))},
         {QStringLiteral("TotalDiscount"), MoneyTextUah(SumOf(rows, QStringLiteral("znyzhka")))},
         {QStringLiteral("Zaklad"), PracticeSettings::Read().zaklad}});
}

void ReportSet::PrintDailyTreatment(const ReportRequest& r) {
    // Only r.start is used: the treatment list covers a single day.
    m_lik.SetSql(LikQuerySql(r.start, r.doctor));
    Run(QStringLiteral("LikReport"), {{QStringLiteral("Doc"), r.doctorText},
                                      {QStringLiteral("FromD"), LongDate(r.start)},
                                      {QStringLiteral("Zaklad"), PracticeSettings::Read().zaklad}});
}

void ReportSet::PrintForm037(const ReportRequest& r, const QDate& today) {
    m_form037.SetSql(Query037Sql(r.start, r.doctor));
    m_form037.SetToday(today);
    const PracticeSettings practice = PracticeSettings::Read();
    QList<std::pair<QString, QString>> parameters{{QStringLiteral("ZKPO"), FormatCodeBoxes(practice.zkpo)},
                                                  {QStringLiteral("Zaklad"), practice.zaklad}};
    // Doc is set only when one doctor is chosen; for all doctors it stays absent, because Run
    // clears earlier parameters.
    if (r.doctor) parameters.append({QStringLiteral("Doc"), r.doctorText});
    parameters.append({QStringLiteral("FromD"), LongDate(r.start)});
    Run(QStringLiteral("form37"), parameters);
}

void ReportSet::PrintCommonFinancial(const ReportRequest& r) {
    // Only the users statement takes the doctor; the payments and work statements cover all
    // doctors and are tied to users by uid below.
    m_users.SetSql(UsersQuerySql(r.doctor));
    m_payments.SetSql(PaymentsQuerySql(r.start, r.end));
    m_work.SetSql(WorkQuerySql(r.start, r.end));
    m_engine.LinkDetail(QStringLiteral("UsersConnection"), QStringLiteral("PaymentsConnection"),
                        QStringLiteral("uid"));
    m_engine.LinkDetail(QStringLiteral("UsersConnection"), QStringLiteral("WorkConnection"),
                        QStringLiteral("uid"));
    Run(QStringLiteral("ConnonFin"), {{QStringLiteral("Doc"), r.doctorText},
                                      {QStringLiteral("FD"), LongDate(r.start)},
                                      {QStringLiteral("TD"), LongDate(r.end)},
                                      {QStringLiteral("Zaklad"), PracticeSettings::Read().zaklad}});
}

}  // namespace orvex
