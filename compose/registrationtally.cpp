/*
 * Keeps the result of one registration run and words the closing alert from it; start() must
 * precede each run, or earlier counts and titles carry over.
 */
#include "compose/registrationtally.h"

#include <algorithm>

namespace {

// The alert stays readable however many entries failed; all of them stay
// in the list, unchecked.
constexpr int listedTitles = 20;

} // namespace

void RegistrationTally::start()
{
    m_registered = 0;
    m_notRegistered.clear();
}

QString RegistrationTally::closingMessage() const
{
    // Also taken when nothing was tried, so a caller for which that can happen checks anyTried()
    // first.
    if (m_notRegistered.isEmpty())
        return QStringLiteral("컨텐츠 등록이 완료되었습니다.");
    QString message = QStringLiteral("컨텐츠 %1개 중 %2개를 등록했습니다.\n"
                                     "등록하지 못한 컨텐츠 %3개는 목록에 남아 있습니다:")
                          .arg(m_registered + m_notRegistered.size())
                          .arg(m_registered)
                          .arg(m_notRegistered.size());
    for (int i = 0; i < std::min<int>(m_notRegistered.size(), listedTitles); ++i)
        message += QStringLiteral("\n- ") + m_notRegistered.at(i);
    // With 23 failures, 20 titles are listed and this line counts the other 3.
    if (m_notRegistered.size() > listedTitles)
        message += QStringLiteral("\n외 %1개").arg(m_notRegistered.size() - listedTitles);
    return message;
}
