/*
 * Keeps the scheme and its display name for the platform-specific methods.
 */
#include "handler/schemeregistrar.h"

SchemeRegistrar::SchemeRegistrar(const QString &scheme, const QString &displayName)
    : m_scheme(scheme)
    , m_displayName(displayName)
{
}
