#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace orvex {

// The template menu files (sk.mns, an.mns, diag.mns, lik.mns): one line per menu node in depth-first
// order, "level_caption_payload", Windows-1251 with CR LF line ends.

inline constexpr const char* kComplaintsFile = "sk.mns";
inline constexpr const char* kObjectiveFile = "an.mns";
inline constexpr const char* kDiagnosisFile = "diag.mns";
inline constexpr const char* kTreatmentFile = "lik.mns";

// The parts of one file line.
struct TemplateLine {
    int level = 0;
    QString caption;
    QString payload;
};

// The level of a line: the text before the first "_", 0 when the line starts with "_" or has none;
// nothing when that text is not a decimal number.
std::optional<int> TemplateLevel(const QString& line);
// The text between the first and the second "_"; empty when there is no second "_".
QString TemplateCaption(const QString& line);
// The text after the second "_"; a line with only one "_" has everything after it as its payload.
QString TemplatePayload(const QString& line);
// A line split into its parts. Throws ConversionError when the level is not a number.
TemplateLine SplitTemplateLine(const QString& line);
QString JoinTemplateLine(int level, const QString& caption, const QString& payload);

// The file of that name in the folder, whatever the letter case of the name on disk ("Lik.mns" and
// "lik.mns" are one file); the name as given when no such file exists yet.
QString TemplateFilePath(const QString& folder, const QString& name);

// One menu item to build: the node of line `tag` and the items under it.
struct TemplateMenuItem {
    int tag = 0;
    QString caption;
    QList<TemplateMenuItem> children;
};
// The menu items of a file's lines, nested by level as the menu shows them. A line deeper than its
// place is skipped, a first line deeper than a later one hides that later line and all after it.
// A level that is not a number stops the build: the items so far are kept and `error` says where.
QList<TemplateMenuItem> BuildTemplateItems(const QStringList& lines, QString* error = nullptr);

// The diagnosis payload: diagnosis, complaints and objective state; "-" in the file is an empty
// text, and missing elements are empty.
struct DiagnosisTemplate {
    QString diagnosis;
    QString complaints;
    QString objective;
};
DiagnosisTemplate ParseDiagnosis(const QString& payload);
QString FormatDiagnosis(const DiagnosisTemplate& texts);

// The treatment payload: the description, the report entries ("0" for none) and the unit price in
// kopecks. A payload of fewer than three elements has its description only: no entries, no price.
struct TreatmentTemplate {
    QString description;
    QStringList entries;
    qint64 priceKopecks = 0;
};
TreatmentTemplate ParseTreatment(const QString& payload);
QString FormatTreatment(const TreatmentTemplate& treatment);

// A report entry "1,5x51": the multiplier text with its "x" ("1,5x"; empty for none) and the code.
struct ReportEntry {
    QString prefix;
    QString code;
};
ReportEntry SplitReportEntry(const QString& entry);
// Whether a visit can count the entry: "0" or empty (no item), a code, or a multiplier that reads
// as a number ("1,5" or "1.5"), "x" and a code. Any other entry would be dropped without a word.
bool ReportEntryReadable(const QString& entry);
// The first report entry of a treatment that cannot be read; empty when all can.
QString UnreadableReportEntry(const TreatmentTemplate& treatment);
// What is wrong with the report entries of a treatment file's lines: one sentence per line with an
// entry that cannot be read, naming the line (1-based); empty when all can be read.
QString CheckTreatmentLines(const QStringList& lines);
// The entry of a code counted `multiplier` times: "12", or "2,5x40" in the shortest form.
QString MakeReportEntry(double multiplier, const QString& code);
// A multiplier in its shortest decimal form with a comma: 2,5; 1,25; 3.
QString MultiplierText(double multiplier);

// The nodes of a template file as an editable tree. Each node keeps its own payload, so the
// payload list (the payloads in display order) always moves with the nodes.
class TemplateTree {
public:
    struct Node {
        QString caption;
        QString payload;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    TemplateTree();
    ~TemplateTree();
    TemplateTree(const TemplateTree&) = delete;
    TemplateTree& operator=(const TemplateTree&) = delete;

    // Replaces the tree with the file's lines: the first line at the top, a deeper line under the
    // last node, an equal one beside it, a shallower one beside the last node of its level.
    // Throws ConversionError on a level that is not a number.
    void Load(const QStringList& lines);
    // The lines of the file, one per node in display order.
    QStringList Lines() const;
    // Reads the file (a missing one is an empty tree) / writes it atomically.
    void LoadFile(const QString& path);
    void SaveFile(const QString& path) const;

    const Node& root() const { return m_root; }
    bool IsEmpty() const { return m_root.children.empty(); }
    QList<Node*> Nodes() const;  // display order
    QStringList Payloads() const;
    int IndexOf(const Node* node) const;  // in display order, -1 when absent
    Node* At(int index) const;
    int Level(const Node* node) const;

    // Where the node may go (a node with children stays where it is).
    bool CanMoveUp(const Node* node) const;
    bool CanMoveDown(const Node* node) const;
    bool CanMoveInto(const Node* node) const;
    bool CanMoveOut(const Node* node) const;
    bool CanRemove(const Node* node) const;

    Node* AddSibling(Node* after, const QString& caption, const QString& payload);  // null: at the top
    Node* AddChild(Node* parent, const QString& caption, const QString& payload);
    bool MoveUp(Node* node);
    bool MoveDown(Node* node);
    bool MoveInto(Node* node);  // the first child of its next sibling
    bool MoveOut(Node* node);   // beside its parent, just before it
    bool MoveBefore(Node* node, Node* target);  // drag and drop: before target, at its level
    bool Remove(Node* node);
    static QString CleanCaption(const QString& caption);  // "_" separates the parts of a line
    static QString OneLine(const QString& text);          // line breaks removed

private:
    static int Position(const Node* node);
    Node m_root;
};

}  // namespace orvex
