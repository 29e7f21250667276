#pragma once

#include <utility>
#include <vector>

#include <QObject>
#include <QString>

namespace zv::test {

// Stands in for the main window as the target of PostAppEvent while it lives, recording every
// TZeAppEvent's code and value; puts the previous target back when it goes.
class AppEventRecorder : public QObject {
public:
    using Post = std::pair<int, int>;  // code, value

    AppEventRecorder();
    ~AppEventRecorder() override;

    // The posts received so far, after the pending events were delivered.
    const std::vector<Post>& posts();
    // Only the posts of one code, their values in order.
    std::vector<int> values(int code);
    // Only the posts of one code, their texts in order.
    std::vector<QString> texts(int code);

protected:
    bool event(QEvent* event) override;

private:
    QObject* m_previous;
    std::vector<Post> m_posts;
    std::vector<QString> m_texts;
};

}  // namespace zv::test
