/*
 * Reads, checks and writes the template menu files and edits their tree. The free functions split
 * a "level_caption_payload" line and join it again. BuildTemplateItems nests the lines into menu
 * items by level and stops at the first level that is not a number. The parsers and formatters
 * turn diagnosis and treatment payloads into comma lists and back, and the report entry helpers
 * read and build multiplier entries. TemplateTree owns its nodes through unique_ptr with parent
 * pointers: Load builds them from lines with a stack of open levels, Lines writes them back depth
 * first, and every move acts on leaves only.
 */
#include "templates/TemplateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtNumeric>
#include <functional>

#include "core/Errors.h"
#include "core/Fmt.h"
#include "core/TextFile.h"
#include "templates/CommaList.h"

namespace orvex {

std::optional<int> TemplateLevel(const QString& line) {
    const qsizetype first = line.indexOf(u'_');
    // first is -1 when there is no "_" and 0 when the line starts with one; both give level 0. For
    // example "2_Cap_x" gives 2, " 3 _a" gives 3 after trimming, and "a_b" gives nothing.
    if (first <= 0) return 0;
    bool ok = false;
    const int level = line.left(first).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return level;
}

// Only the first two underscores count: "1_Head_pay_load" has the caption "Head".
QString TemplateCaption(const QString& line) {
    const qsizetype first = line.indexOf(u'_');
    if (first < 0) return {};
    const qsizetype second = line.indexOf(u'_', first + 1);
    if (second < 0) return {};
    return line.mid(first + 1, second - first - 1);
}

QString TemplatePayload(const QString& line) {
    const qsizetype first = line.indexOf(u'_');
    if (first < 0) return {};
    const qsizetype second = line.indexOf(u'_', first + 1);
    // The same line has the payload "pay_load", because later underscores stay in the payload;
    // "1_x" has the payload "x".
    return line.mid((second < 0 ? first : second) + 1);
}

TemplateLine SplitTemplateLine(const QString& line) {
    const std::optional<int> level = TemplateLevel(line);
    if (!level)
        throw ConversionError("\"" + line.left(line.indexOf(u'_')) + "\" не є числом (рівень пункту меню у рядку \"" +
                              line + "\")");
    return {*level, TemplateCaption(line), TemplatePayload(line)};
}

// This is the inverse of splitting only while the caption has no "_", which is why captions go
// through CleanCaption.
QString JoinTemplateLine(int level, const QString& caption, const QString& payload) {
    return QString::number(level) + u'_' + caption + u'_' + payload;
}

QString TemplateFilePath(const QString& folder, const QString& name) {
    const QDir dir(folder);
    // QDir::Hidden lets a name starting with a dot be found too.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    // The exact name first, so that two files differing only in case cannot swap.
    if (entries.contains(name)) return dir.filePath(name);
    // With no exact match, the first entry in the list's order that matches while ignoring case is
    // used.
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return dir.filePath(name);
}

namespace {

// A file is not a tree of unbounded depth: deeper nodes are shown as leaves.
constexpr int kMaxDepth = 64;

// The line whose level is not a number.
struct BadLevel {
    qsizetype line;
};

// Throwing BadLevel unwinds every nested AddLevel call straight back to BuildTemplateItems.
int LevelOf(const QStringList& lines, qsizetype i) {
    const std::optional<int> level = TemplateLevel(lines[i]);
    if (!level) throw BadLevel{i};
    return *level;
}

void AddLevel(const QStringList& lines, qsizetype a, QList<TemplateMenuItem>& into, int depth) {
    const qsizetype n = lines.size();
    qsizetype i = a + 1;
    // This needs a+1 < n; both callers ensure it, one through the non-empty check and one through
    // i + 1 < n.
    const int b = LevelOf(lines, i);
    while (i < n) {
        const int level = LevelOf(lines, i);
        if (level < b) break;
        if (level == b) {
            into.append({int(i), TemplateCaption(lines[i]), {}});
            // Beyond kMaxDepth the node stays a leaf, and its deeper lines are skipped at every
            // level because they are deeper than b.
            if (i + 1 < n && level < LevelOf(lines, i + 1) && depth < kMaxDepth)
                AddLevel(lines, i, into.last().children, depth + 1);
        }
        ++i;
    }
}

}  // namespace

QList<TemplateMenuItem> BuildTemplateItems(const QStringList& lines, QString* error) {
    QList<TemplateMenuItem> items;
    if (error) error->clear();
    if (lines.isEmpty()) return items;
    // Items are appended in place before any throw, so whatever was built before the bad line is
    // returned.
    try {
        AddLevel(lines, -1, items, 0);
    } catch (const BadLevel& bad) {
        // The items built so far stay; the rest of the file is left out.
        const qsizetype line = bad.line;
        if (error)
            *error = QStringLiteral("Рядок %1 файлу меню пошкоджено: \"%2\" не є номером рівня.")
                         .arg(line + 1)
                         .arg(lines[line].left(lines[line].indexOf(u'_')));
    }
    return items;
}

// value() gives an empty text for a missing element.
DiagnosisTemplate ParseDiagnosis(const QString& payload) {
    const QStringList elements = ParseCommaList(payload);
    auto element = [&](int k) {
        const QString text = elements.value(k);
        return text == u'-' ? QString() : text;
    };
    return {element(0), element(1), element(2)};
}

QString FormatDiagnosis(const DiagnosisTemplate& texts) {
    // An empty text is written as "-" so the later elements keep their positions; a text that is
    // just "-" reads back as empty.
    auto element = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    return FormatCommaList({element(texts.diagnosis), element(texts.complaints), element(texts.objective)});
}

// The layout is description, entries, price. For example "Fill,51,2x40,15000" gives the entries
// "51" and "2x40" and a price of 15000. A price that is not a number, or is not above 0, becomes
// 0.
TreatmentTemplate ParseTreatment(const QString& payload) {
    const QStringList elements = ParseCommaList(payload);
    TreatmentTemplate treatment;
    treatment.description = elements.value(0);
    if (elements.size() < 3) return treatment;
    treatment.entries = elements.mid(1, elements.size() - 2);
    bool ok = false;
    const qint64 price = elements.last().trimmed().toLongLong(&ok);
    treatment.priceKopecks = ok && price > 0 ? price : 0;
    return treatment;
}

QString FormatTreatment(const TreatmentTemplate& treatment) {
    QStringList elements{treatment.description};
    // Writing "0" for no entries keeps at least three elements, so the price is read back; on
    // parsing, the entries are then the single "0" rather than empty.
    elements += treatment.entries.isEmpty() ? QStringList{QStringLiteral("0")} : treatment.entries;
    elements.append(QString::number(treatment.priceKopecks));
    return FormatCommaList(elements);
}

// The split is at the first "x": "1,5x51" becomes "1,5x" and "51", and "51" becomes an empty
// prefix and "51".
ReportEntry SplitReportEntry(const QString& entry) {
    const qsizetype x = entry.indexOf(u'x');
    if (x < 0) return {QString(), entry.trimmed()};
    return {entry.left(x + 1), entry.mid(x + 1).trimmed()};
}

bool ReportEntryReadable(const QString& raw) {
    const QString entry = raw.trimmed();
    if (entry.isEmpty() || entry == u'0') return true;
    const qsizetype x = entry.indexOf(u'x');
    if (x >= 0) {
        bool ok = false;
        const double factor = CommaToPoint(entry.left(x)).toDouble(&ok);
        if (!ok || !qIsFinite(factor)) return false;
    }
    bool ok = false;
    // With no "x", x is -1, so mid(0) checks the whole entry as the code.
    entry.mid(x + 1).toInt(&ok);
    return ok;
}

QString UnreadableReportEntry(const TreatmentTemplate& treatment) {
    for (const QString& entry : treatment.entries)
        if (!ReportEntryReadable(entry)) return entry;
    return {};
}

QString CheckTreatmentLines(const QStringList& lines) {
    QStringList problems;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only a leaf's payload is ever used.
        if (i + 1 < lines.size() && TemplateLevel(lines[i]).value_or(0) < TemplateLevel(lines[i + 1]).value_or(0))
            continue;
        const QString bad = UnreadableReportEntry(ParseTreatment(TemplatePayload(lines[i])));
        if (!bad.isEmpty())
            problems.append(QStringLiteral("Рядок %1 файлу меню пошкоджено: \"%2\" не є пунктом звіту.")
                                .arg(i + 1)
                                .arg(bad));
    }
    return problems.join(u'\n');
}

QString MultiplierText(double multiplier) {
    // For example 2.5 becomes "2.500000", then "2.5", then "2,5"; 3 becomes "3." and then "3".
    QString text = QString::number(multiplier, 'f', 6);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    text.replace(u'.', u',');
    return text;
}

QString MakeReportEntry(double multiplier, const QString& code) {
    // Only an exact 1.0 gives a bare code; 1.0000001 still gets the "1x" prefix after rounding.
    if (multiplier == 1.0) return code;
    return MultiplierText(multiplier) + u'x' + code;
}

// The tree.

TemplateTree::TemplateTree() = default;
TemplateTree::~TemplateTree() = default;

void TemplateTree::Load(const QStringList& lines) {
    // Because the tree is cleared first, an exception from SplitTemplateLine leaves it holding the
    // lines before the bad one.
    m_root.children.clear();
    // For each node on the path to the last node added, the level its line gave it.
    std::vector<std::pair<Node*, int>> path;
    for (const QString& line : lines) {
        const TemplateLine parts = SplitTemplateLine(line);
        auto node = std::make_unique<Node>();
        node->caption = parts.caption;
        node->payload = parts.payload;
        // Up the path to the last node whose level is not deeper: a line of the same level goes
        // beside it, a deeper one under it. Every node is appended, so the tree keeps the file's
        // order and each node its own line's payload.
        while (!path.empty() && path.back().second > parts.level) path.pop_back();
        Node* parent = &m_root;
        if (!path.empty()) {
            // At an equal level the new node goes under the same parent, and that entry is popped
            // so the new node takes its place. Tracing levels 0,2,1: the line at level 2 goes
            // under the first node, then the line at level 1 pops it, sees level 0, and is also
            // put under the first node.
            parent = path.back().second == parts.level ? path.back().first->parent : path.back().first;
            if (path.back().second == parts.level) path.pop_back();
        }
        node->parent = parent;
        parent->children.push_back(std::move(node));
        // The line's own level is stored, not its depth, so a jump such as 0 to 2 is compared by
        // the file's numbers.
        path.emplace_back(parent->children.back().get(), parts.level);
    }
}

QStringList TemplateTree::Lines() const {
    QStringList lines;
    // Levels are written as depths, so lines with levels 0,2,1 are saved as 0,1,1.
    std::function<void(const Node&, int)> walk = [&](const Node& node, int level) {
        for (const auto& child : node.children) {
            lines.append(JoinTemplateLine(level, child->caption, child->payload));
            walk(*child, level + 1);
        }
    };
    walk(m_root, 0);
    return lines;
}

void TemplateTree::LoadFile(const QString& path) {
    // A missing file gives an empty tree and no error.
    if (!QFileInfo::exists(path)) {
        m_root.children.clear();
        return;
    }
    Load(ReadTextLines(path));
}

void TemplateTree::SaveFile(const QString& path) const {
    WriteTextLines(path, Lines());
}

// The list is rebuilt in pre-order on every call, so IndexOf, At and Payloads each walk the whole
// tree.
QList<TemplateTree::Node*> TemplateTree::Nodes() const {
    QList<Node*> nodes;
    std::function<void(const Node&)> walk = [&](const Node& node) {
        for (const auto& child : node.children) {
            nodes.append(child.get());
            walk(*child);
        }
    };
    walk(m_root);
    return nodes;
}

QStringList TemplateTree::Payloads() const {
    QStringList payloads;
    for (const Node* node : Nodes()) payloads.append(node->payload);
    return payloads;
}

int TemplateTree::IndexOf(const Node* node) const {
    // The const_cast is needed because the list holds non-const pointers.
    return int(Nodes().indexOf(const_cast<Node*>(node)));
}

TemplateTree::Node* TemplateTree::At(int index) const {
    // value() gives null for an index out of range.
    return Nodes().value(index);
}

int TemplateTree::Level(const Node* node) const {
    // The root's children are at level 0; the root itself and null give -1.
    int level = -1;
    for (; node && node != &m_root; node = node->parent) ++level;
    return level;
}

int TemplateTree::Position(const Node* node) {
    // The node must have a parent, so this is never used on the root.
    const auto& siblings = node->parent->children;
    for (size_t k = 0; k < siblings.size(); ++k)
        if (siblings[k].get() == node) return int(k);
    return -1;
}

bool TemplateTree::CanMoveUp(const Node* node) const {
    return node && node->children.empty() && Position(node) > 0;
}

bool TemplateTree::CanMoveDown(const Node* node) const {
    return node && node->children.empty() && Position(node) + 1 < int(node->parent->children.size());
}

bool TemplateTree::CanMoveInto(const Node* node) const {
    // Moving in needs a next sibling, which becomes the new parent.
    return CanMoveDown(node);
}

bool TemplateTree::CanMoveOut(const Node* node) const {
    // Only the first child: the node just above it in the display is its parent.
    return node && node->children.empty() && node->parent != &m_root && Position(node) == 0;
}

bool TemplateTree::CanRemove(const Node* node) const {
    return node && node->children.empty();
}

TemplateTree::Node* TemplateTree::AddSibling(Node* after, const QString& caption, const QString& payload) {
    // The new node is appended to the end of the sibling list, not placed right after `after`.
    Node* parent = after ? after->parent : &m_root;
    auto node = std::make_unique<Node>();
    node->caption = caption;
    node->payload = payload;
    node->parent = parent;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

TemplateTree::Node* TemplateTree::AddChild(Node* parent, const QString& caption, const QString& payload) {
    if (!parent) return AddSibling(nullptr, caption, payload);
    auto node = std::make_unique<Node>();
    node->caption = caption;
    node->payload = payload;
    node->parent = parent;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

bool TemplateTree::MoveUp(Node* node) {
    if (!CanMoveUp(node)) return false;
    auto& siblings = node->parent->children;
    const int k = Position(node);
    // Only the unique_ptrs are swapped, so every Node keeps its address and pointers held
    // elsewhere stay valid.
    std::swap(siblings[k], siblings[k - 1]);
    return true;
}

bool TemplateTree::MoveDown(Node* node) {
    if (!CanMoveDown(node)) return false;
    auto& siblings = node->parent->children;
    const int k = Position(node);
    std::swap(siblings[k], siblings[k + 1]);
    return true;
}

bool TemplateTree::MoveInto(Node* node) {
    if (!CanMoveInto(node)) return false;
    auto& siblings = node->parent->children;
    const int k = Position(node);
    // `next` is taken before the erase shifts the indices; the pointer stays valid. For example,
    // with siblings A and B, moving A in makes it B's first child.
    Node* next = siblings[k + 1].get();
    std::unique_ptr<Node> moving = std::move(siblings[k]);
    siblings.erase(siblings.begin() + k);
    moving->parent = next;
    next->children.insert(next->children.begin(), std::move(moving));
    return true;
}

bool TemplateTree::MoveOut(Node* node) {
    if (!CanMoveOut(node)) return false;
    Node* parent = node->parent;
    Node* grand = parent->parent;
    // CanMoveOut ensures the node is children[0].
    std::unique_ptr<Node> moving = std::move(parent->children[0]);
    parent->children.erase(parent->children.begin());
    moving->parent = grand;
    // Position(parent) is read after the erase and places the node just before its old parent:
    // with grand's children X and P and P's first child N, the result is X, N, P.
    grand->children.insert(grand->children.begin() + Position(parent), std::move(moving));
    return true;
}

bool TemplateTree::MoveBefore(Node* node, Node* target) {
    if (!node || !target || node == target || !node->children.empty()) return false;
    auto& from = node->parent->children;
    const int k = Position(node);
    std::unique_ptr<Node> moving = std::move(from[k]);
    // The erase comes before Position(target) so that, when both share a parent, the target's
    // index is the current one. The target must not be the root, because its parent's list is
    // used.
    from.erase(from.begin() + k);
    Node* parent = target->parent;
    moving->parent = parent;
    parent->children.insert(parent->children.begin() + Position(target), std::move(moving));
    return true;
}

bool TemplateTree::Remove(Node* node) {
    if (!CanRemove(node)) return false;
    auto& siblings = node->parent->children;
    // Erasing the unique_ptr destroys the node, so any pointer to it dangles afterwards.
    siblings.erase(siblings.begin() + Position(node));
    return true;
}

QString TemplateTree::CleanCaption(const QString& caption) {
    QString clean = OneLine(caption);
    // An "_" in a caption would move the split of the line, so it becomes a space; line breaks are
    // removed so that one node stays one line.
    clean.replace(u'_', u' ');
    return clean;
}

QString TemplateTree::OneLine(const QString& text) {
    QString line = text;
    // CR, LF, U+2028 and U+2029 are all removed, because any of them would break the line in the
    // file.
    line.remove(u'\r');
    line.remove(u'\n');
    line.remove(QChar::LineSeparator);
    line.remove(QChar::ParagraphSeparator);
    return line;
}

}  // namespace orvex
