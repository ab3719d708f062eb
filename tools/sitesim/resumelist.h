#pragma once

namespace sitesim {

struct Answer;
class PhpForm;
class SiteState;

// The resume list of "/module/tab8_1.php" (form field "type" = "file_list"):
// {"list": [...]} with the upload entries of the content named by "idx", an
// empty list for an unknown content. It needs no login.
Answer resumeListAnswer(const SiteState &state, const PhpForm &form);

} // namespace sitesim
