/*
 * Fills copies of the shipped database with generated practice data for the benchmarks, all
 * through SQLite prepared statements. The Insert helper binds values left to right, and its Run
 * steps, resets and returns the new rowid, so callers must chain Int, Real, Text and Null in the
 * exact column order of each INSERT. FillPractice draws every value from one mt19937 seeded by the
 * caller, so a seed and size give the same rows only while the order of draws stays as written.
 * GeneratePractice copies the shipped file and then calls FillPractice. FillStatutoryYear writes a
 * fixed year with its own seed.
 */
#include "DataGenerator.h"

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/db/Database.h"
#include "core/db/DateNumber.h"

namespace orvex {
namespace {

// A male and a female form of one word, used for surnames and for patronymics alike.
struct Surname {
    const char* male;
    const char* female;
};
// Surnames in both genders (those in -енко, -ук, -ак do not change).
constexpr Surname kSurnames[] = {
    {"Шевченко", "Шевченко"},
    {"Коваленко", "Коваленко"},
    {"Бондаренко", "Бондаренко"},
    {"Ткаченко", "Ткаченко"},
    {"Кравченко", "Кравченко"},
    {"Олійник", "Олійник"},
    {"Шевчук", "Шевчук"},
    {"Поліщук", "Поліщук"},
    {"Бойко", "Бойко"},
    {"Мельник", "Мельник"},
    {"Коваль", "Коваль"},
    {"Ковальчук", "Ковальчук"},
    {"Савчук", "Савчук"},
    {"Руденко", "Руденко"},
    {"Мороз", "Мороз"},
    {"Лисенко", "Лисенко"},
    {"Марченко", "Марченко"},
    {"Павленко", "Павленко"},
    {"Гончаренко", "Гончаренко"},
    {"Литвиненко", "Литвиненко"},
    {"Кузьменко", "Кузьменко"},
    {"Клименко", "Клименко"},
    {"Савченко", "Савченко"},
    {"Петренко", "Петренко"},
    {"Іваненко", "Іваненко"},
    {"Білоус", "Білоус"},
    {"Гнатюк", "Гнатюк"},
    {"Ярошенко", "Ярошенко"},
    {"Остапчук", "Остапчук"},
    {"Ґудзь", "Ґудзь"},
    {"Ковальський", "Ковальська"},
    {"Левицький", "Левицька"},
    {"Вишневський", "Вишневська"},
    {"Яворський", "Яворська"},
    {"Заїка", "Заїка"},
    {"Кравець", "Кравець"},
    {"Білий", "Біла"},
    {"Чорний", "Чорна"},
    {"Сірий", "Сіра"},
    {"Рудий", "Руда"},
    {"Зелений", "Зелена"},
    {"Гордієнко", "Гордієнко"},
    {"Єременко", "Єременко"},
    {"Юрченко", "Юрченко"},
    {"Щербак", "Щербак"},
    {"Дяченко", "Дяченко"},
    {"Федоренко", "Федоренко"},
    {"Гаврилюк", "Гаврилюк"},
};
constexpr const char* kMaleNames[] = {
    "Олександр", "Андрій", "Богдан",  "Василь", "Віктор",  "Володимир", "Дмитро", "Євген",
    "Іван",      "Ігор",   "Юрій",    "Микола", "Михайло", "Олег",      "Петро",  "Сергій",
    "Степан",    "Тарас",  "Ярослав", "Роман",  "Назар",   "Максим",    "Остап",  "Григорій",
};
constexpr const char* kFemaleNames[] = {
    "Олена",  "Оксана",   "Ірина", "Наталія", "Тетяна",   "Юлія",   "Світлана", "Людмила", "Марія",  "Ганна",
    "Галина", "Катерина", "Ольга", "Софія",   "Вікторія", "Дарина", "Ярослава", "Леся",    "Зоряна", "Уляна",
};
// Patronymics from the fathers' names, masculine and feminine.
constexpr Surname kPatronymics[] = {
    {"Олександрович", "Олександрівна"}, {"Андрійович", "Андріївна"},
    {"Богданович", "Богданівна"},       {"Васильович", "Василівна"},
    {"Вікторович", "Вікторівна"},       {"Володимирович", "Володимирівна"},
    {"Дмитрович", "Дмитрівна"},         {"Іванович", "Іванівна"},
    {"Ігорович", "Ігорівна"},           {"Юрійович", "Юріївна"},
    {"Миколайович", "Миколаївна"},      {"Михайлович", "Михайлівна"},
    {"Олегович", "Олегівна"},           {"Петрович", "Петрівна"},
    {"Сергійович", "Сергіївна"},        {"Степанович", "Степанівна"},
    {"Тарасович", "Тарасівна"},         {"Ярославович", "Ярославівна"},
    {"Романович", "Романівна"},         {"Григорович", "Григорівна"},
};
constexpr const char* kStreets[] = {"вул. Шевченка",      "вул. Франка",     "просп. Свободи",
                                    "вул. Лесі Українки", "вул. Городоцька", "вул. Сахарова",
                                    "вул. Наукова",       "вул. Зелена"};
constexpr const char* kComplaints[] = {"Біль від холодного", "Кровоточивість ясен", "Біль при накушуванні",
                                       "Профілактичний огляд", "Випала пломба"};
constexpr const char* kDiagnoses[] = {"Гострий глибокий карієс", "Хронічний фіброзний пульпіт",
                                      "Хронічний гранулюючий періодонтит", "Катаральний гінгівіт"};
constexpr const char* kTreatments[] = {"Пломба світлова", "Знеболення, препарування, пломба",
                                       "Механічна та медикаментозна обробка каналів",
                                       "Зняття зубних відкладень"};
// Values written to zvit.fid for each report item in FillPractice.
constexpr int kReportCodes[] = {3, 7, 9, 11, 12, 15, 16, 17, 20, 25, 30, 40};

// Returns a uniformly chosen element; the range 0..N-1 is inclusive, so with N = 24 the index runs
// from 0 to 23. Each call advances the generator, so adding or moving a Pick changes all data
// generated after it.
template <typename T, size_t N>
const T& Pick(const T (&items)[N], std::mt19937& random) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

const char* FirstName(bool male, std::mt19937& random) {
    return male ? Pick(kMaleNames, random) : Pick(kFemaleNames, random);
}

// Treats SQLITE_OK, SQLITE_DONE and SQLITE_ROW as success, so one check wraps prepare, exec and
// step alike; any other code throws DbError with the label and SQLite's last error message.
void Check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DbError(QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

// One prepared INSERT, bound value by value and run per row.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : m_db(db) {
        // The SQL text itself is the label, so a failed prepare names the statement.
        Check(db, sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr), sql);
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement twice.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    Insert& Int(qint64 value) {
        // SQLite parameters are 1-based, so the pre-increment makes the first bind after Run go to
        // parameter 1.
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    Insert& Real(double value) {
        sqlite3_bind_double(m_statement, ++m_index, value);
        return *this;
    }
    Insert& Text(const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so temporaries built by
        // concatenation may die before Run.
        sqlite3_bind_text(m_statement, ++m_index, value.data(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& Null() {
        sqlite3_bind_null(m_statement, ++m_index);
        return *this;
    }
    // Resetting, clearing the bindings and zeroing the index let the next row start again at
    // parameter 1; the returned rowid becomes a doctor's uid or a visit's vid.
    qint64 Run() {
        Check(m_db, sqlite3_step(m_statement), "insert");
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_index = 0;
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    // Parameters bound since the last Run.
    int m_index = 0;
};

}  // namespace

// Runs every insert inside one transaction; on any exception it rolls back and rethrows, so the
// file keeps none of the rows.
void FillPractice(Database& db, const PracticeSize& size, unsigned seed) {
    sqlite3* handle = db.handle();
    if (!handle) throw DbError(QStringLiteral("The database is not open"));
    std::mt19937 random(seed);
    // Draws 0..99 and compares with percent, so chance(45) is true for 45 of the 100 values.
    const auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    // Both bounds are inclusive.
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    // One transaction turns the many inserts into a single commit.
    Check(handle, sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
    try {
        std::vector<qint64> doctors;
        {
            Insert user(handle,
                        "INSERT INTO users(uname,upass,allreg,ctrlviz,rep,medit,vedit,pvis) "
                        "VALUES(?,'',0,0,1,0,1,1)");
            for (int d = 0; d < size.doctors; ++d) {
                const bool male = chance(50);
                const Surname& surname = Pick(kSurnames, random);
                doctors.push_back(user.Text(std::string(male ? surname.male : surname.female) + " " +
                                            FirstName(male, random))
                                      .Run());
            }
            // With size.doctors of 0 the list would be empty and the doctor pick below would ask
            // for the range 0..-1; uid 1 is used instead.
            if (doctors.empty()) doctors.push_back(1);
        }

        sqlite3_stmt* counter = nullptr;
        Check(handle, sqlite3_prepare_v2(handle, "SELECT cn FROM opt", -1, &counter, nullptr), "opt");
        // The first patient number is opt.cn, or 1 when opt has no row; with cn = 120 and 50 000
        // patients the pids run from 120 to 50 119.
        const qint64 firstPid = sqlite3_step(counter) == SQLITE_ROW ? sqlite3_column_int64(counter, 0) : 1;
        sqlite3_finalize(counter);

        Insert patient(handle,
                       "INSERT INTO pac(pid,pname,uid,regdat,arch,birth,sex,selo,adres,tel) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?)");
        Insert visit(handle,
                     "INSERT INTO vidv(pid,vdate,vtime,perv,skargy,anamnez,diag,likuv,sum) "
                     "VALUES(?,?,?,?,?,?,?,?,?)");
        Insert item(handle, "INSERT INTO zvit(vid,fid,cnt) VALUES(?,?,?)");
        Insert appointment(handle, "INSERT INTO napr(npid,nuid,ndid,regdat,ond,ont) VALUES(?,?,?,?,?,?)");
        Insert payment(handle, "INSERT INTO payments(pid,pcnt,znyzhka,pdat) VALUES(?,?,?,?)");

        // A fixed day rather than the current date keeps the data the same from run to run.
        const double today = DateNumber(QDate(2024, 3, 5));
        for (int p = 0; p < size.patients; ++p) {
            const qint64 pid = firstPid + p;
            const bool male = chance(45);
            const Surname& surname = Pick(kSurnames, random);
            const Surname& patronymic = Pick(kPatronymics, random);
            const std::string name = std::string(male ? surname.male : surname.female) + " " +
                                     FirstName(male, random) + " " +
                                     (male ? patronymic.male : patronymic.female);
            const qint64 doctor = doctors[size_t(between(0, int(doctors.size()) - 1))];
            // Registration falls up to 3650 days before the fixed day.
            const double registered = today - between(0, 3650);
            // Binds pid, pname, uid, regdat and arch (1 in about 10% of patients); the birth date
            // or NULL follows, then sex, selo, adres and tel, ten parameters in all.
            patient.Int(pid).Text(name).Int(doctor).Real(registered).Int(chance(10) ? 1 : 0);
            if (chance(90))
                patient.Real(today - between(3 * 365, 85 * 365));
            else
                patient.Null();
            patient.Int(male ? 1 : 2)
                .Int(chance(20) ? 1 : 0)
                .Text(std::string("м. Львів, ") + Pick(kStreets, random) + ", " +
                      std::to_string(between(1, 120)))
                .Text("+380 " + std::to_string(between(50, 99)) + " " +
                      std::to_string(between(1000000, 9999999)))
                .Run();

            // Each visit comes 1 to 120 days after the previous one, starting from registration,
            // so visits ascend in date and can fall after the fixed day.
            double day = registered;
            for (int v = 0; v < size.visitsPerPatient; ++v) {
                day += between(1, 120);
                const qint64 vid = visit.Int(pid)
                                       .Real(day)
                                       .Real(between(8 * 60, 19 * 60) / 1440.0)
                                       .Int(v == 0 ? 1 : 0)
                                       .Text(Pick(kComplaints, random))
                                       .Text("Каріозна порожнина, зондування болісне")
                                       .Text(Pick(kDiagnoses, random))
                                       .Text(Pick(kTreatments, random))
                                       .Real(between(2, 40) * 50.0)
                                       .Run();
                for (int i = 0; i < size.itemsPerVisit; ++i)
                    item.Int(vid).Int(Pick(kReportCodes, random)).Real(between(1, 3)).Run();
            }
            for (int a = 0; a < size.appointmentsPerPatient; ++a)
                appointment.Int(pid)
                    .Int(doctor)
                    .Int(doctor)
                    .Real(today - between(0, 30))
                    .Real(today + between(0, size.appointmentDays))
                    .Real(between(16, 38) / 48.0)  // on the half hour, 8:00 to 19:00
                    .Run();
            for (int k = 0; k < size.paymentsPerPatient; ++k)
                payment.Int(pid).Real(between(1, 60) * 50.0).Real(chance(10) ? 50.0 : 0.0).Real(day).Run();
        }

        sqlite3_stmt* advance = nullptr;
        Check(handle, sqlite3_prepare_v2(handle, "UPDATE opt SET cn=?", -1, &advance, nullptr), "opt");
        // Advances opt.cn past the last pid written, so a later fill or a newly added patient does
        // not reuse a number.
        sqlite3_bind_int64(advance, 1, firstPid + size.patients);
        // The step result is kept so the statement can be finalized before Check may throw.
        const int rc = sqlite3_step(advance);
        sqlite3_finalize(advance);
        Check(handle, rc, "opt");
        Check(handle, sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
    } catch (...) {
        // The rollback also undoes the opt.cn update.
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void GeneratePractice(const QString& shippedDatabase, const QString& target, const PracticeSize& size,
                      unsigned seed) {
    // QFile::copy does not overwrite an existing file, so the old target is removed first.
    QFile::remove(target);
    if (!QFile::copy(shippedDatabase, target))
        throw FileError(QStringLiteral("Cannot copy ") + shippedDatabase + QStringLiteral(" to ") + target);
    // The copy keeps the source's permissions, and the owner must be able to write before the
    // database is opened and filled.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    Database db;
    db.Open(target);
    FillPractice(db, size, seed);
}

namespace {

// Codes of both forms, as the treatment menus give them.
constexpr int kCodes[] = {2,  6,  7,  8,  9,  10, 11, 12, 13, 15, 17, 18, 20, 21, 23, 24, 28, 30, 31, 32,
                          33, 34, 35, 37, 39, 40, 41, 42, 43, 46, 47, 49, 51, 60, 61, 62, 63, 64, 70, 72, 74};

}  // namespace

// A year of 200 000 visits with 400 000 report items, written in one transaction through prepared
// statements; the same every run.
void FillStatutoryYear(sqlite3* db) {
    using Y = StatutoryYear;
    // A fixed seed, independent of FillPractice's seed, gives the same year on every run.
    std::mt19937 random(39);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "statutory year");
    sqlite3_stmt* patient = nullptr;
    sqlite3_stmt* visit = nullptr;
    sqlite3_stmt* item = nullptr;
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO pac(pid,pname,uid,birth,selo) VALUES(?,?,?,?,?)", -1, &patient,
                                 nullptr),
          "statutory year");
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO vidv(pid,vdate,perv) VALUES(?,?,?)", -1, &visit, nullptr), "statutory year");
    Check(db, sqlite3_prepare_v2(db, "INSERT INTO zvit(vid,fid,cnt) VALUES(?,?,?)", -1, &item, nullptr), "statutory year");
    const double start = DateNumber(QDate(Y::kYear, 1, 1));
    for (int p = 1; p <= Y::kPatients; ++p) {
        // Patient numbers run from 100001 to 100000 + kPatients; p % kDoctors spreads the uid over
        // 1..kDoctors, so p = 7 gets uid 3.
        sqlite3_bind_int(patient, 1, 100000 + p);
        sqlite3_bind_text(patient, 2, "Пацієнт", -1, SQLITE_STATIC);
        sqlite3_bind_int(patient, 3, 1 + p % Y::kDoctors);
        // About 1 patient in 10 has no birth date, and about 1 in 5 has selo set.
        if (between(0, 9) == 0)
            sqlite3_bind_null(patient, 4);
        else
            sqlite3_bind_double(patient, 4, start - between(3 * 365, 80 * 365));
        sqlite3_bind_int(patient, 5, between(0, 4) == 0 ? 1 : 0);
        Check(db, sqlite3_step(patient), "statutory year");
        sqlite3_reset(patient);
    }
    for (int v = 0; v < Y::kVisits; ++v) {
        // Patients are taken in turn, so each gets kVisits / kPatients = 8 visits; only the first
        // round of kPatients visits has perv set to 1.
        const int p = 1 + v % Y::kPatients;
        sqlite3_bind_int(visit, 1, 100000 + p);
        // Offsets 0 to 365 days from the first day of kYear.
        sqlite3_bind_double(visit, 2, start + between(0, 365));
        sqlite3_bind_int(visit, 3, v < Y::kPatients ? 1 : 0);
        Check(db, sqlite3_step(visit), "statutory year");
        sqlite3_reset(visit);
        // Reset leaves the last insert rowid unchanged, so it is still this visit's vid.
        const sqlite3_int64 vid = sqlite3_last_insert_rowid(db);
        for (int i = 0; i < Y::kItemsPerVisit; ++i) {
            sqlite3_bind_int64(item, 1, vid);
            sqlite3_bind_int(item, 2, kCodes[between(0, int(std::size(kCodes)) - 1)]);
            // Counts from 0.25 to 3.0 in quarters.
            sqlite3_bind_double(item, 3, between(1, 12) * 0.25);
            Check(db, sqlite3_step(item), "statutory year");
            sqlite3_reset(item);
        }
    }
    sqlite3_finalize(patient);
    sqlite3_finalize(visit);
    sqlite3_finalize(item);
    Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "statutory year");
}


}  // namespace orvex
