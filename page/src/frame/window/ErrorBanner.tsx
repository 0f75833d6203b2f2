import { Icon, IconButton } from "../../ground/kit";

/** Without onDismiss the banner has no Dismiss button. */
export function ErrorBanner({ text, onDismiss }: { text: string; onDismiss?: () => void }) {
  return (
    <div className="banner" role="alert">
      <Icon name="warning" />
      <span className="banner-text" title={text}>
        {text}
      </span>
      {onDismiss && <IconButton label="Dismiss" icon="close" align="end" onClick={onDismiss} />}
    </div>
  );
}
