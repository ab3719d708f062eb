#pragma once

namespace sitesim {

struct Answer;
struct Request;
class Server;

// The resume list of "/module/tab8_1.php" (form field "type" = "file_list"):
// {"list": [...]} with the upload entries of the demo content named by "idx",
// an empty list for any other content.
Answer resumeListAnswer(const Request &request);

// Serves "/module/tab8_1.php": the resume list, and 404 for every other type.
void installResumeList(Server &server);

} // namespace sitesim
