#pragma once

class QUrl;

// Carries out the action that a paxendoupload:// URL names.
void handleUrl(const QUrl &url);
