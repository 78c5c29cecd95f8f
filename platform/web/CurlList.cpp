// curl's string list for both WebAssembly programs' transports (the page's on fetch, the Node
// program's that answers "no network"): the client builds its request headers with it.
#include <curl/curl.h>

#include <cstdlib>
#include <cstring>

extern "C" {

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  auto* item = static_cast<curl_slist*>(std::malloc(sizeof(curl_slist)));
  char* copy = text ? strdup(text) : nullptr;
  if (!item || !copy) {
    std::free(item);
    std::free(copy);
    return nullptr;
  }
  item->data = copy;
  item->next = nullptr;
  if (!list) return item;
  curl_slist* last = list;
  while (last->next) last = last->next;
  last->next = item;
  return list;
}

void curl_slist_free_all(curl_slist* list) {
  while (list) {
    curl_slist* next = list->next;
    std::free(list->data);
    std::free(list);
    list = next;
  }
}

}  // extern "C"
